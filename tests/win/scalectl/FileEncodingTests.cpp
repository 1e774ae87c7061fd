// The encodings and forms of the files scalectl reads, end to end through scalectl.exe and the
// virtual scale: a file of mixed encodings is refused before the port is opened, with the line
// that differs; the encoding a file was read in is printed; Excel's tab-separated and "Unicode
// Text" saves are sent as they say; a long list of problems ends with how many were not listed.
#include <gtest/gtest.h>
#include <windows.h>
#include <memory>
#include <string>
#include <vector>
#include "ToolRun.h"
#include "VirtualScaleClient.h"

using namespace NVirtualScaleClient;

namespace {

constexpr int Com = 35;

// Excel's "Unicode Text": UTF-16 LE with its byte-order mark.
std::string UnicodeText(const std::string& utf8) {
    const std::wstring wide = Wide(utf8);
    std::string out = "\xFF\xFE";
    for (wchar_t c : wide) {
        out += char(c & 0xFF);
        out += char((c >> 8) & 0xFF);
    }
    return out;
}

TBytes Oem(const std::string& utf8, size_t width) {
    const std::string bytes = InCodePage(utf8, 866);
    TBytes field(width, 0);
    for (size_t i = 0; i < bytes.size() && i < width; ++i)
        field[i] = uint8_t(bytes[i]);
    return field;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const std::string Header = "number;kind;group;code;price;tare;shelf_life;name1;name2\r\n";

}  // namespace

// Exit 6 (bad goods file), and not one byte on the line: the port is not even opened. Read as
// code page 1251, "Тапки" in UTF-8 would be "РўР°РїРєРё", every character of which the scale holds.
TEST(ScalectlFileEncoding, MixedGoodsFileIsRefusedBeforeAnythingIsSent) {
    auto scale = LaunchScale(Com, true);
    struct TCase {
        const char* Label;
        std::string Bytes;
        const char* Named;
    };
    const std::vector<TCase> cases = {
        {"a code page 1251 row in a UTF-8 file",
         Header + "1;0;0;1;1;0;0;Тапки;x\r\n" + InCodePage("2;0;0;1;1;0;0;Сыр;твёрдый\r\n", 1251) +
             "3;0;0;1;1;0;0;Тапки;Тапки\r\n",
         "line 3, column name1: "},
        {"C0 AF in a UTF-8 file", Header + "1;0;0;1;1;0;0;Тапки;x\r\n2;0;0;1;1;0;0;a\xC0\xAF;x\r\n",
         "line 3, column name1: "},
        {"a UTF-8 row in a code page 1251 file",
         InCodePage(Header + "1;0;0;1;1;0;0;Сыр;твёрдый\r\n3;0;0;1;1;0;0;Хлеб;ржаной\r\n", 1251) +
             "2;0;0;1;1;0;0;Тапки;x\r\n",
         "line 4, column name1: "},
    };
    for (const TCase& c : cases) {
        scale->ClearExchangeLog();
        const TToolRun run =
            RunScalectl({"--port", std::to_string(Com), "goods", "send", TempFile("mixed.csv", c.Bytes)});
        EXPECT_EQ(run.ExitCode, 6) << c.Label << ": " << run.Err;
        EXPECT_TRUE(Has(run.Err, c.Named)) << c.Label << ": " << run.Err;
        EXPECT_TRUE(Has(run.Err, "nothing was sent")) << c.Label << ": " << run.Err;
        EXPECT_TRUE(scale->ExchangeLog().empty()) << c.Label;
        EXPECT_EQ(scale->GoodsMain(1), TBytes(61, 0)) << c.Label;
    }
}

// Exit 2 (bad settings), nothing sent: the settings file takes the same path.
TEST(ScalectlFileEncoding, MixedSettingsFileIsRefusedBeforeAnythingIsSent) {
    auto scale = LaunchScale(Com, true);
    const TBytes before = scale->LabelParams();
    const std::string file = TempFile(
        "mixed-label.txt", "advert1=Тапки\r\n" + InCodePage("advert2=Сыр\r\n", 1251) + "empty_name1=Тапки\r\n");
    scale->ClearExchangeLog();
    const TToolRun run = RunScalectl({"--port", std::to_string(Com), "label", "set", "--file", file});
    EXPECT_EQ(run.ExitCode, 2) << run.Err;
    EXPECT_TRUE(Has(run.Err, "line 2 of ")) << run.Err;
    EXPECT_TRUE(Has(run.Err, "not valid UTF-8")) << run.Err;
    EXPECT_TRUE(Has(run.Err, "nothing was sent")) << run.Err;
    EXPECT_TRUE(scale->ExchangeLog().empty());
    EXPECT_EQ(scale->LabelParams(), before);
}

// The encoding and the separator a file was read with are said on every send, taken or refused.
TEST(ScalectlFileEncoding, TheFormAFileWasReadInIsAlwaysSaid_AndExcelsTextSavesAreSent) {
    auto scale = LaunchScale(Com, true);
    const std::string tabs =
        "Номер\tВид\tГруппа\tКод\tЦена\tТара\tСрокГодности\tНаименование1\tНаименование2\r\n"
        "1\t0\t4\t11\t\"1\xC2\xA0"
        "190,00\"\t2\t0\t\"Хлеб \"\"Бородинский\"\"\"\tржаной\r\n"
        "\t\t\t\t\t\t\t\t\r\n";
    struct TCase {
        const char* Label;
        std::string Bytes;
        const char* Said;
    };
    const std::vector<TCase> cases = {
        {"Excel's text (tab-delimited)", InCodePage(tabs, 1251), "read as code page 1251, fields separated by tabs"},
        {"Excel's Unicode Text", UnicodeText(tabs), "read as UTF-16 LE"},
        {"UTF-8 with semicolons", Header + "1;0;4;11;1190;2;0;\"Хлеб \"\"Бородинский\"\"\";ржаной\r\n",
         "read as UTF-8, fields separated by ';'"},
    };
    for (const TCase& c : cases) {
        scale->SetGoodsMain(1, TBytes(61, 0));
        const TToolRun run =
            RunScalectl({"--port", std::to_string(Com), "goods", "send", TempFile("form.csv", c.Bytes)});
        ASSERT_EQ(run.ExitCode, 0) << c.Label << ": " << run.Err;
        EXPECT_TRUE(Has(run.Err, c.Said)) << c.Label << ": " << run.Err;
        const TBytes main = scale->GoodsMain(1);
        ASSERT_EQ(main.size(), 61u);
        EXPECT_EQ(main[1], 4) << c.Label;
        EXPECT_EQ(uint32_t(main[5] | main[6] << 8 | main[7] << 16), 119000u) << c.Label;
        EXPECT_EQ(TBytes(main.begin() + 13, main.begin() + 37), Oem("Хлеб \"Бородинский\"", 24)) << c.Label;
    }
    const TToolRun refused = RunScalectl(
        {"--port", std::to_string(Com), "goods", "send", TempFile("bad.csv", InCodePage(Header + "1;x\r\n", 1251))});
    EXPECT_EQ(refused.ExitCode, 6) << refused.Err;
    EXPECT_TRUE(Has(refused.Err, "read as UTF-8")) << refused.Err;  // ASCII only: UTF-8 as well as anything
}

// Past the 50 problems listed, the count of the rest.
TEST(ScalectlFileEncoding, ALongListOfProblemsSaysHowManyMoreThereAre) {
    auto scale = LaunchScale(Com, true);
    std::string text = Header;
    for (int i = 1; i <= 62; ++i)
        text += std::to_string(i) + ";x;0;1;1;0;0;a;b\r\n";
    const TToolRun run = RunScalectl({"--port", std::to_string(Com), "goods", "send", TempFile("many.csv", text)});
    EXPECT_EQ(run.ExitCode, 6) << run.Err;
    EXPECT_TRUE(Has(run.Err, "line 51, column kind")) << run.Err;
    EXPECT_FALSE(Has(run.Err, "line 52, column kind")) << run.Err;
    EXPECT_TRUE(Has(run.Err, "and 12 more problems")) << run.Err;
    EXPECT_FALSE(Has(run.Err, "perhaps")) << run.Err;
}
