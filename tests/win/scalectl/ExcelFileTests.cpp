// The goods file as Excel reads and saves it, end to end through scalectl.exe: receive --excel,
// an edit saved by Excel as "CSV" (code page 1251, ';', decimal comma) or as "CSV UTF-8", and the
// send that leaves on the scale exactly what the file says; the forms of the file that send takes
// and the bad ones it refuses before sending anything; a settings file saved as "ANSI".
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "ToolRun.h"
#include "VirtualScaleClient.h"

using namespace NVirtualScaleClient;

namespace {

// Reads a field stored low byte first: the bytes 39 30 00 give 0x3039, which is 12345. The result
// has 32 bits, so the width may be 4 at most.
uint32_t Number(const TBytes& record, size_t offset, size_t width) {
    uint32_t value = 0;
    for (size_t i = 0; i < width; ++i)
        value |= uint32_t(record[offset + i]) << (8 * i);
    return value;
}

// What the scale holds of one entry, in the file's terms.
struct THeld {
    // Price is in hundredths, so 99,9 in the file is 9990 here. The tests fill the struct by
    // position, so the order of the fields matters.
    uint32_t Group, Code, Price, Tare;
    std::string Name1, Name2;
};

void ExpectHeld(TVirtualScale& scale, int number, const THeld& want, const std::string& label) {
    const TBytes main = scale.GoodsMain(number);
    // The fixed offsets below need the full record: 13 bytes of numbers and two names of 24 bytes
    // make 61. A wrong size ends this helper only, and the calling test goes on.
    ASSERT_EQ(main.size(), 61u) << label;
    EXPECT_EQ(main[1], want.Group) << label;
    EXPECT_EQ(Number(main, 2, 3), want.Code) << label;
    EXPECT_EQ(Number(main, 5, 3), want.Price) << label;
    EXPECT_EQ(Number(main, 8, 2), want.Tare) << label;
    EXPECT_EQ(TBytes(main.begin() + 13, main.begin() + 37), OemField(want.Name1, 24)) << label;
    EXPECT_EQ(TBytes(main.begin() + 37, main.begin() + 61), OemField(want.Name2, 24)) << label;
}

// Builds the layout that ExpectHeld reads. Bytes not set here stay zero, which is why the received
// rows show 0 for group and tare.
TBytes MainRecord(uint32_t code, uint32_t price, const std::string& name1, const std::string& name2) {
    TBytes main(61, 0);
    for (size_t i = 0; i < 3; ++i) {
        main[2 + i] = uint8_t(code >> (8 * i));
        main[5 + i] = uint8_t(price >> (8 * i));
    }
    const TBytes n1 = OemField(name1, 24), n2 = OemField(name2, 24);
    std::copy(n1.begin(), n1.end(), main.begin() + 13);
    std::copy(n2.begin(), n2.end(), main.begin() + 37);
    return main;
}

// Changes the first match only. A text that is not found fails the test, since otherwise the
// unedited file would be sent and checked.
void Replace(std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// Counts the logged exchanges with command 5, the goods write, so that a refused file can be shown
// to have sent none, whatever else was exchanged.
size_t GoodsWrites(TVirtualScale& scale) {
    size_t n = 0;
    for (const TExchangeRecord& r : scale.ExchangeLog())
        n += r.Command == 5 ? 1 : 0;
    return n;
}

}  // namespace

TEST(ScalectlExcel, ReceiveForExcel_EditSavedAsCsvOrCsvUtf8_SendLeavesWhatTheFileSays) {
    auto scale = LaunchScale(32, true);
    // The names are chosen to be awkward: quotes and a semicolon force CSV quoting, and Ё, ° and №
    // lie outside the plain run of Russian letters.
    scale->SetGoodsMain(1, MainRecord(200001, 12345, "Колбаса \"Докторская\"", "Весовая; 1 кг"));
    scale->SetGoodsMain(2, MainRecord(7, 50, "Сыр", "Ёлка 2° №1"));

    const std::string file = TempPath("excel.csv");
    // A file left from an earlier run must not pass for the one received now.
    DeleteFileA(file.c_str());
    const TToolRun receive = RunScalectl({"--port", "32", "goods", "receive", "1", "2", "--excel", "-o", file});
    ASSERT_EQ(receive.ExitCode, 0) << receive.Err;
    const std::string excel = FileBytes(file);
    // The three bytes are the UTF-8 mark. The header check below starts after them and stops at
    // the first line break.
    EXPECT_EQ(excel.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(excel.substr(3, excel.find("\r\n") - 3),
              "Номер;Вид;Группа;Код;Цена;Тара;СрокГодности;Наименование1;Наименование2;Информация1;Информация2;"
              "Информация3;Информация4;Информация5;Информация6;Информация7;Информация8;Информация9;Информация10;"
              "Информация11;Информация12;ИтоговыйВес");
    // A field that holds a quote or the separator is quoted, with inner quotes doubled. The stored
    // price 12345 appears as 123,45, and in the second row 50 appears as 0,50.
    EXPECT_NE(
        excel.find("\r\n1;0;0;200001;123,45;0;0;\"Колбаса \"\"Докторская\"\"\";\"Весовая; 1 кг\";;;;;;;;;;;;;\r\n"),
        std::string::npos)
        << excel;
    EXPECT_NE(excel.find("\r\n2;0;0;7;0,50;0;0;Сыр;Ёлка 2° №1;;;;;;;;;;;;;\r\n"), std::string::npos) << excel;

    // The user changes a price and a name in Excel and saves, as "CSV" and as "CSV UTF-8".
    std::string edited = excel.substr(3);
    // A price with one decimal must still count in hundredths: 99,9 becomes 9990 on the scale.
    Replace(edited, "123,45", "99,9");
    Replace(edited, ";Сыр;", ";\"Сыр \"\"Российский\"\" 45%\";");
    struct TSave {
        const char* Label;
        std::string Bytes;
    };
    const std::vector<TSave> saves = {{"CSV (code page 1251)", InCodePage(edited, 1251)},
                                      {"CSV UTF-8", "\xEF\xBB\xBF" + edited}};
    for (const TSave& save : saves) {
        // Both records are blanked before each send, so the entries left by the first save cannot
        // make the second one pass.
        scale->SetGoodsMain(1, TBytes(61, 0));
        scale->SetGoodsMain(2, TBytes(61, 0));
        const TToolRun send = RunScalectl({"--port", "32", "goods", "send", TempFile("edited.csv", save.Bytes)});
        ASSERT_EQ(send.ExitCode, 0) << save.Label << ": " << send.Err;
        ExpectHeld(*scale, 1, {0, 200001, 9990, 0, "Колбаса \"Докторская\"", "Весовая; 1 кг"}, save.Label);
        ExpectHeld(*scale, 2, {0, 7, 50, 0, "Сыр \"Российский\" 45%", "Ёлка 2° №1"}, save.Label);
    }
}

TEST(ScalectlExcel, SendTakesEveryFormOfTheFile_AndRefusesBadOnesBeforeSending) {
    auto scale = LaunchScale(33, true);
    const std::string en = "number,kind,group,code,price,tare,shelf_life,name1,name2";
    const std::string ru = "Номер;Вид;Группа;Код;Цена;Тара;СрокГодности;Наименование1;Наименование2";
    struct TCase {
        const char* Label;
        std::string Bytes;
        std::vector<std::string> Options;
    };
    // Every form spells the same entry: goods 3, group 4, code 11, price 1.5, tare 2 and the same
    // names. One expectation therefore serves them all, with the price held as 150.
    const std::vector<TCase> good = {
        {"commas, UTF-8, decimal point, English", en + "\r\n3,0,4,11,1.5,2,0,Хлеб,ржаной\r\n", {}},
        {"commas, code page 1251, quoted decimal comma",
         InCodePage(en + "\r\n3,0,4,11,\"1,5\",2,0,Хлеб,ржаной\r\n", 1251),
         {}},
        {"semicolons, code page 1251, decimal comma, Russian",
         InCodePage(ru + "\r\n3;0;4;11;1,50;2;0;Хлеб;ржаной\r\n", 1251),
         {}},
        {"semicolons, UTF-8 with mark, Russian in capitals",
         "\xEF\xBB\xBF" + std::string("НОМЕР;вид;ГРУППА;Код;ЦЕНА;Тара;СРОКГОДНОСТИ;Наименование1;НАИМЕНОВАНИЕ2\r\n"
                                      "3;0;4;11;1,5;2;0;Хлеб;ржаной\r\n"),
         {}},
        {"code page 1251 forced",
         InCodePage(ru + "\r\n3;0;4;11;1,5;2;0;Хлеб;ржаной\r\n", 1251),
         {"--encoding", "cp1251"}},
    };
    for (const TCase& c : good) {
        // Blanking the record shows that this form's send wrote it, not the one before.
        scale->SetGoodsMain(3, TBytes(61, 0));
        std::vector<std::string> args = {"--port", "33", "goods", "send", TempFile("form.csv", c.Bytes)};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        const TToolRun run = RunScalectl(args);
        ASSERT_EQ(run.ExitCode, 0) << c.Label << ": " << run.Err;
        ExpectHeld(*scale, 3, {4, 11, 150, 2, "Хлеб", "ржаной"}, c.Label);
    }

    struct TBad {
        const char* Label;
        std::string Bytes;
        std::vector<std::string> Options;
        const char* Named;
    };
    const std::vector<TBad> bad = {
        {"UTF-8 forced on a code page 1251 file",
         InCodePage(ru + "\r\n3;0;4;11;1,5;2;0;Хлеб;ржаной\r\n", 1251),
         {"--encoding", "utf-8"},
         "line 1, column '"},
        {"both separators", "number;kind,group\r\n", {}, "line 1: the header row holds both ',' and ';'"},
        {"three decimals after a good row",
         InCodePage(ru + "\r\n3;0;4;11;1,5;2;0;a;b\r\n4;0;4;11;1,505;2;0;a;b\r\n", 1251),
         {},
         "line 3, column Цена: '1,505' is not a price"},
        {"a dash from code page 1251",
         InCodePage(ru + "\r\n3;0;4;11;1;2;0;Сыр — свежий;b\r\n", 1251),
         {},
         "line 2, column Наименование1: character U+2014"},
    };
    for (const TBad& c : bad) {
        // The count of writes below must cover this case alone, not the good sends before it.
        scale->ClearExchangeLog();
        std::vector<std::string> args = {"--port", "33", "goods", "send", TempFile("bad.csv", c.Bytes)};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        const TToolRun run = RunScalectl(args);
        EXPECT_EQ(run.ExitCode, 6) << c.Label << ": " << run.Err;
        EXPECT_NE(run.Err.find(c.Named), std::string::npos) << c.Label << ": " << run.Err;
        EXPECT_NE(run.Err.find("nothing was sent"), std::string::npos) << c.Label << ": " << run.Err;
        EXPECT_EQ(GoodsWrites(*scale), 0u) << c.Label;
    }
    // A refused file that was taken for code page 1251 says so.
    const TToolRun hinted = RunScalectl({"--port", "33", "goods", "send", TempFile("bad.csv", bad[3].Bytes)});
    // The index 3 picks the dash case, so a row added above it in the table would make this check
    // send another file.
    EXPECT_NE(hinted.Err.find("read as code page 1251"), std::string::npos) << hinted.Err;
}

TEST(ScalectlExcel, SettingsFileSavedAsAnsi_IsReadAsCodePage1251) {
    auto scale = LaunchScale(34, true);
    const std::string settings = "advert1=Магазин \"Ромашка\" №1\r\nempty_name1=Ёлка\r\n";
    const TToolRun set =
        RunScalectl({"--port", "34", "label", "set", "--file", TempFile("ansi.txt", InCodePage(settings, 1251))});
    ASSERT_EQ(set.ExitCode, 0) << set.Err;
    const TBytes params = scale->LabelParams();
    // The slices below need the full size. Each name is a field of 24 bytes: advert1 at 10 to 33
    // and empty_name1 at 58 to 81.
    ASSERT_EQ(params.size(), 106u);
    EXPECT_EQ(TBytes(params.begin() + 10, params.begin() + 34), OemField("Магазин \"Ромашка\" №1", 24));
    EXPECT_EQ(TBytes(params.begin() + 58, params.begin() + 82), OemField("Ёлка", 24));

    const TToolRun keys =
        RunScalectl({"--port", "34", "keys", "set", "--encoding", "cp1251", "--file", TempFile("keys.txt", "1=5\r\n")});
    EXPECT_EQ(keys.ExitCode, 0) << keys.Err;
    // The weight command reads no file, so an encoding given to it is a usage error, while keys
    // set above accepts the same option.
    const TToolRun misplaced = RunScalectl({"--port", "34", "weight", "--encoding", "cp1251"});
    EXPECT_EQ(misplaced.ExitCode, 2);
    EXPECT_NE(misplaced.Err.find("--encoding is for"), std::string::npos) << misplaced.Err;
}
