// The scales of a shop: --to lists, the shop file in the forms Excel saves, the ports' order,
// the receive files' names, and the summary table's columns.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "ShopFile.h"
#include "ShopReport.h"

namespace {

std::string Scales(const std::vector<TShopScale>& scales) {
    std::string text;
    for (const TShopScale& s : scales)
        text += s.Port.Argument() + ":" + std::to_string(s.Scale) + "[" + s.Name + "|" + s.GoodsFile + "]@" +
                std::to_string(s.Line) + " ";
    return text;
}

// Each problem ends with a line break, so the expected strings fix the full wording, the number of
// problems and their order.
std::string Problems(const std::vector<TCsvProblem>& problems) {
    std::string text;
    for (const TCsvProblem& p : problems)
        text += ProblemText(p) + "\n";
    return text;
}

}  // namespace

TEST(ShopFile, ScaleListTakesPortsWithOrWithoutComAndRefusesTheRest) {
    struct TCase {
        const char* Text;
        bool Ok;
        std::string Scales;  // or the start of the refusal
    } cases[] = {
        {"3:1", true, "3:1[|]@0 "},
        {"3:1,3:2, COM4:0 ,com255:99", true, "3:1[|]@0 3:2[|]@0 4:0[|]@0 255:99[|]@0 "},
        {"3", false, "--to: '3' is not PORT:SCALE"},
        {"0:1", false, "--to: '0:1' is not"},
        {"256:1", false, "--to: '256:1' is not"},
        {"3:100", false, "--to: '3:100' is not"},
        {"3:1,", false, "--to: '' is not"},
        {"3:-1", false, "--to: '3:-1' is not"},
        {"COM:1", false, "--to: 'COM:1' is not"},
        {"3:1,COM3:1", false, "--to names scale 1 on COM3 twice"},
        {"rfc2217://10.0.0.5:4001:1, RFC2217://[::1]:4001:2", true,
         "rfc2217://10.0.0.5:4001:1[|]@0 RFC2217://[::1]:4001:2[|]@0 "},
        {"rfc2217://10.0.0.5:4001", false, "--to: 'rfc2217://10.0.0.5:4001' is not"},
        {"rfc2217://Till.shop:4001:1,rfc2217://till.SHOP:4001:1", false,
         "--to names scale 1 on rfc2217://till.SHOP:4001 twice"},
    };
    for (const TCase& c : cases) {
        std::vector<TShopScale> scales;
        std::string why;
        EXPECT_EQ(ParseScaleList(c.Text, scales, why), c.Ok) << c.Text;
        // With a start position of 0, rfind can match only at the beginning, so a refusal is
        // compared by its prefix.
        if (c.Ok)
            EXPECT_EQ(Scales(scales), c.Scales) << c.Text;
        else
            EXPECT_EQ(why.rfind(c.Scales, 0), 0u) << c.Text << ": " << why;
    }
}

TEST(ShopFile, ShopFileTakesExcelsFormsAndNamesEveryProblem) {
    struct TCase {
        const char* Label;
        std::string Text;
        bool Ok;
        std::string Expected;  // the scales, or the problems
    } cases[] = {
        {"english, commas", "port,scale,name,goods\r\n3,1,Meat,meat.csv\r\n4,2,,\r\n", true,
         "3:1[Meat|shop/meat.csv]@2 4:2[|]@3 "},
        {"russian, semicolons, any case and order", "ФАЙЛТОВАРОВ;номерВесов;Порт;Название\r\nмясо.csv;1;COM3;Мясо\r\n",
         true, "3:1[Мясо|shop/мясо.csv]@2 "},
        {"only the required columns", "scale;port\n7;12\n", true, "12:7[|]@2 "},
        {"a network port", "port;scale\r\nrfc2217://10.0.0.5:4001;1\r\n", true, "rfc2217://10.0.0.5:4001:1[|]@2 "},
        {"absolute goods files stay", "port,scale,goods\r\n1,1,C:\\prices\\a.csv\r\n2,1,\\\\till\\b.csv\r\n", true,
         "1:1[|C:\\prices\\a.csv]@2 2:1[|\\\\till\\b.csv]@3 "},
        {"a name with the separator, quoted", "port;scale;name\r\n1;1;\"Мясо; рыба\"\r\n", true,
         "1:1[Мясо; рыба|]@2 "},
        {"empty", "", false, "line 1: the file is empty; it needs a header row naming the columns\n"},
        {"header only", "port,scale\r\n", false, "line 1: the shop file has a header but no scales\n"},
        {"unknown and missing columns", "port,number\r\n1,1\r\n", false,
         "line 1, column number: unknown column; the columns are port, scale, name, goods (or Порт, НомерВесов, "
         "Название, ФайлТоваров)\nline 1, column scale: the header has no such column; it is required\n"},
        {"bad values", "port,scale\r\nCOM0,1\r\n2,100\r\n3,\r\n4,1,5\r\n", false,
         "line 2, column port: 'COM0' is not a port: a number 1..255, COM1..COM255 or rfc2217://HOST:PORT is needed\n"
         "line 3, column scale: 100 is out of range 0..99\n"
         "line 4, column scale: is empty; a whole number 0..99 is needed\n"
         "line 5: the row has 3 fields, the header has 2\n"},
        {"a scale twice", "port;scale\r\n3;1\r\nCOM3;1\r\n", false,
         "line 3: scale 1 on COM3 is already on line 2\n"},
    };
    for (const TCase& c : cases) {
        std::vector<TShopScale> scales;
        std::vector<TCsvProblem> problems;
        EXPECT_EQ(ParseShopFile(c.Text, "shop/", scales, problems), c.Ok) << c.Label;
        EXPECT_EQ(c.Ok ? Scales(scales) : Problems(problems), c.Expected) << c.Label;
        if (!c.Ok) EXPECT_TRUE(scales.empty()) << c.Label;
    }
}

TEST(ShopFile, PortsKeepTheirFirstOrderAndTheirScalesOrder) {
    std::vector<TShopScale> scales;
    std::string why;
    // The indexes run 0 to 6 in the order written. Port 5 comes first with items 0 and 2, port 3
    // next with items 1 and 3; its scale 2 stays ahead of scale 1 because nothing is sorted.
    ASSERT_TRUE(ParseScaleList("5:1,3:2,5:3,3:1,7:1,rfc2217://a:9:1,RFC2217://A:9:2", scales, why));
    const std::vector<TShopPort> ports = PortsOf(scales);
    // Fatal on a mismatch, since the lines below index four elements.
    ASSERT_EQ(ports.size(), 4u);
    EXPECT_EQ(ports[0].Port.Number, 5);
    EXPECT_EQ(ports[0].Scales, (std::vector<size_t>{0, 2}));
    EXPECT_EQ(ports[1].Port.Number, 3);
    EXPECT_EQ(ports[1].Scales, (std::vector<size_t>{1, 3}));
    EXPECT_EQ(ports[2].Scales, (std::vector<size_t>{4}));
    EXPECT_EQ(ports[3].Scales, (std::vector<size_t>{5, 6})) << "one server port, however its name is spelt";
}

TEST(ShopFile, ReceiveFilesAreNamedByPortAndScale) {
    struct TCase {
        const char* Base;
        const char* Name;
    } cases[] = {
        {"", "goods-COM3-1.csv"},
        {"товары.csv", "товары-COM3-1.csv"},
        {"C:\\shop\\prices", "C:\\shop\\prices-COM3-1.csv"},
        {"C:\\shop.v2\\prices", "C:\\shop.v2\\prices-COM3-1.csv"},
        {"out.txt", "out-COM3-1.txt"},
    };
    // The port and scale go before the extension, and only a dot after the last backslash starts
    // one: the ".v2" in a folder name is left alone. An empty base falls back to goods and .csv.
    for (const TCase& c : cases)
        EXPECT_EQ(ReceiveFileFor(c.Base, TPortName{3, {}}, 1), c.Name) << c.Base;
    // A network port contributes its host and port number without the scheme. Colons become
    // hyphens and the brackets go, so [fe80::1]:4001 turns into fe80--1-4001; Windows does not
    // allow a colon inside a file name.
    EXPECT_EQ(ReceiveFileFor("goods.csv", TPortName{0, "rfc2217://10.0.0.5:4001"}, 2), "goods-10.0.0.5-4001-2.csv");
    EXPECT_EQ(ReceiveFileFor("goods.csv", TPortName{0, "rfc2217://[fe80::1]:4001"}, 2), "goods-fe80--1-4001-2.csv");
    // The closing backslash is kept so that a relative name can be appended directly; a bare file
    // name has no folder and gives an empty string.
    EXPECT_EQ(FolderOf("C:\\shop\\shop.csv"), "C:\\shop\\");
    EXPECT_EQ(FolderOf("shop.csv"), "");
}

TEST(ShopReport, TableColumnsAreAsWideAsTheirWidestCellInCharacters) {
    // Widths are counted in characters: "Мясо и рыба" is 11 wide although it takes 20 bytes in
    // UTF-8. Two blanks separate the columns, so the third one starts after 5 + 2 + 11 + 2 = 20
    // characters. An empty last cell leaves no trailing blanks.
    EXPECT_EQ(TableText({{"port", "name", "x"}, {"COM3", "Мясо и рыба", ""}, {"COM12", "", "5"}}),
              "port   name         x\n"
              "COM3   Мясо и рыба\n"
              "COM12               5\n");
    // The cut also counts characters, so a Cyrillic letter is never split in the middle of its
    // bytes. Shorter text is returned without padding.
    EXPECT_EQ(FitWidth("весы 1: готово", 6), "весы 1");
    EXPECT_EQ(FitWidth("ab", 6), "ab");
}
