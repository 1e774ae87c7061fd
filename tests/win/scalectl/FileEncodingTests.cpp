// The encodings and forms of the files scalectl reads, end to end through scalectl.exe and the
// virtual scale: a file of mixed encodings is refused before the port is opened, with the line
// that differs; the encoding a file was read in is printed; Excel's tab-separated and "Unicode
// Text" saves are sent as they say; a long list of problems ends with how many were not listed.
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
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
        EXPECT_EQ(TBytes(main.begin() + 13, main.begin() + 37), OemField("Хлеб \"Бородинский\"", 24)) << c.Label;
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

// What DOS tools and Excel's "CSV (MS-DOS)" save (code page 866) and UTF-16 without its mark
// reach the scale as they say; a file whose few letters read as Russian in 866 and in 1251 alike
// is refused with both readings and the option, and sent as that option says; a Russian header
// read in the wrong code page is one line naming the option. The scale holds what it held before
// every refusal.
TEST(ScalectlFileEncoding, DosAndUnmarkedUtf16FilesReachTheScaleAsTheySay) {
    auto scale = LaunchScale(Com, true);
    const std::string english = "number;kind;group;code;price;tare;shelf_life;name1;name2;info1;info2\r\n";
    const std::string russian =
        "Номер;Вид;Группа;Код;Цена;Тара;СрокГодности;Наименование1;Наименование2;Информация1;Информация2\r\n";
    const std::string row = "7;0;1;7;12,00;0;5;сыр;рыба;;\r\n";
    const std::string shortRow = "7;0;1;7;12,00;0;5;сыр;x;;\r\n";
    auto utf16 = [](const std::string& utf8, bool bigEndian) {
        std::string out;
        for (wchar_t c : Wide(utf8)) {
            const char high = char((c >> 8) & 0xFF), low = char(c & 0xFF);
            out += bigEndian ? std::string{high, low} : std::string{low, high};
        }
        return out;
    };
    struct TCase {
        const char* Label;
        std::string Bytes;
        std::vector<std::string> Options;
        int Exit;
        std::vector<const char*> Said;
        const char* Name1;  // what the scale then holds
        const char* Name2;
    };
    const std::vector<TCase> cases = {
        {"866, English header", InCodePage(english + row, 866), {}, 0, {"read as code page 866"}, "сыр", "рыба"},
        {"866, Russian header", InCodePage(russian + row, 866), {}, 0, {"read as code page 866"}, "сыр", "рыба"},
        {"UTF-16 LE without a mark", utf16(russian + row, false), {}, 0, {"read as UTF-16 LE"}, "сыр", "рыба"},
        {"UTF-16 BE without a mark", utf16(english + row, true), {}, 0, {"read as UTF-16 BE"}, "сыр", "рыба"},
        {"866, too few letters to tell", InCodePage(english + shortRow, 866), {}, 6,
         {"line 2, column name1: the letters of the file read as Russian both in code page 1251",
          "'бла;x;;'", "'сыр;x;;'", "--encoding cp1251 or --encoding cp866", "nothing was sent"},
         nullptr, nullptr},
        {"866, too few letters, told", InCodePage(english + shortRow, 866), {"--encoding", "cp866"}, 0,
         {"read as code page 866"}, "сыр", "x"},
        {"866 with 1251 given", InCodePage(russian + row, 866), {"--encoding", "cp1251"}, 6,
         {"line 1: the header names no known column read as code page 1251", "give --encoding cp866"}, nullptr,
         nullptr},
    };
    for (const TCase& c : cases) {
        const TBytes blank(61, 0);
        scale->SetGoodsMain(7, blank);
        std::vector<std::string> args = {"--port", std::to_string(Com)};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        args.insert(args.end(), {"goods", "send", TempFile("dos.csv", c.Bytes)});
        const TToolRun run = RunScalectl(args);
        EXPECT_EQ(run.ExitCode, c.Exit) << c.Label << ": " << run.Err;
        for (const char* part : c.Said)
            EXPECT_TRUE(Has(run.Err, part)) << c.Label << ": " << part << "\n" << run.Err;
        const TBytes main = scale->GoodsMain(7);
        ASSERT_EQ(main.size(), 61u) << c.Label;
        if (!c.Name1) {
            EXPECT_EQ(main, blank) << c.Label;
            // One line for the header, not one for every name and every column missing.
            EXPECT_LE(std::count(run.Err.begin(), run.Err.end(), '\n'), 3) << c.Label << ": " << run.Err;
            continue;
        }
        EXPECT_EQ(TBytes(main.begin() + 13, main.begin() + 37), OemField(c.Name1, 24)) << c.Label;
        EXPECT_EQ(TBytes(main.begin() + 37, main.begin() + 61), OemField(c.Name2, 24)) << c.Label;
        EXPECT_EQ(uint32_t(main[5] | main[6] << 8 | main[7] << 16), 1200u) << c.Label;
    }
}

// goods receive writes code page 866 and UTF-16 when asked, and the file is sent back as it was.
TEST(ScalectlFileEncoding, ReceiveWritesTheEncodingAsked) {
    auto scale = LaunchScale(Com, true);
    const TToolRun sent = RunScalectl({"--port", std::to_string(Com), "goods", "send",
                                       TempFile("sent.csv", Header + "7;0;1;7;12,00;0;5;Сыр твёрдый;рыба\r\n")});
    ASSERT_EQ(sent.ExitCode, 0) << sent.Err;
    const TBytes main = scale->GoodsMain(7);
    const TToolRun plain = RunScalectl({"--port", std::to_string(Com), "goods", "receive", "7", "1"});
    ASSERT_EQ(plain.ExitCode, 0) << plain.Err;
    struct TCase {
        const char* Encoding;
        std::string Expected;
    };
    const std::vector<TCase> cases = {
        {"cp866", InCodePage(plain.Out, 866)},
        {"utf-16le", "\xFF\xFE" + [&] {
             std::string out;
             for (wchar_t c : Wide(plain.Out))
                 out += std::string{char(c & 0xFF), char((c >> 8) & 0xFF)};
             return out;
         }()},
    };
    for (const TCase& c : cases) {
        const std::string file = TempPath(std::string("received-") + c.Encoding + ".csv");
        const TToolRun run = RunScalectl(
            {"--port", std::to_string(Com), "goods", "receive", "7", "1", "--encoding", c.Encoding, "-o", file, "--force"});
        ASSERT_EQ(run.ExitCode, 0) << c.Encoding << ": " << run.Err;
        EXPECT_EQ(FileBytes(file), c.Expected) << c.Encoding;
        scale->SetGoodsMain(7, TBytes(61, 0));
        const TToolRun back = RunScalectl({"--port", std::to_string(Com), "goods", "send", file});
        EXPECT_EQ(back.ExitCode, 0) << c.Encoding << ": " << back.Err;
        EXPECT_EQ(scale->GoodsMain(7), main) << c.Encoding;
    }
}
