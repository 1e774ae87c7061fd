// scalectl on several scales at once (--to, --shop) against virtual scales, one per port: a price
// list reaches every scale whole with one summary; a shop file in Russian Excel's form; a scale
// that stops and one that does not answer, each with its own row, cause and resume command, and
// exit code 12; receive writes a file per scale and never overwrites one; keys set and label set
// reach every scale; the requests refused before any scale is talked to.
#include <gtest/gtest.h>
#include <windows.h>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include "ToolRun.h"
#include "VirtualScaleClient.h"

using namespace NVirtualScaleClient;

namespace {

// The scale number is fixed at 1, so a request for another number on the same port finds no scale
// to answer it. The returned pointer owns the virtual scale; a test keeps it for as long as it
// sends to the scale or inspects it.
std::unique_ptr<TVirtualScale> Launch(int com, bool instant) {
    TLaunchOptions options;
    options.ComPort = com;
    options.ScaleNumber = 1;
    options.Instant = instant;
    return std::make_unique<TVirtualScale>(options);
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A trailing carriage return is dropped, so CRLF and LF text give the same lines. Empty lines in
// the middle are kept, which lets an index stand for a line number, and a final line break adds no
// extra entry: a heading and 20 entries give exactly 21 lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The table's row of a port and scale, its cells split at runs of blanks.
std::vector<std::string> RowOf(const std::string& out, const std::string& port, const std::string& scale) {
    // The first line whose first two cells equal the port and scale wins. The heading cannot
    // match, nor can a line such as "resume COM55 scale 7", since its first cell is "resume".
    for (const std::string& line : Lines(out)) {
        std::vector<std::string> cells;
        std::istringstream in(line);
        std::string cell;
        while (in >> cell)
            cells.push_back(cell);
        // Later cells are read by position: result, whole, cut, not sent and time from cell 2, or
        // name at 2 and the others one further when the table has a name column. A name with a
        // blank in it would shift them.
        if (cells.size() >= 2 && cells[0] == port && cells[1] == scale) return cells;
    }
    // No such row gives an empty vector, so callers check the size before they index into it, or
    // use at().
    return {};
}

// Goods 1..count; each entry's code, price and name say which file and entry it is.
std::string GoodsFile(unsigned count, unsigned tag) {
    std::string text = "number,kind,group,code,price,tare,shelf_life,name1,name2\r\n";
    // With tag 21, entry 5 becomes "5,0,21,21005,5.31,0,,P21 5,x". The remainder by 256 keeps the
    // group within one byte, and 10 + tag % 90 stays within 10..99, so the price has exactly two
    // decimals.
    for (unsigned n = 1; n <= count; ++n)
        text += std::to_string(n) + ",0," + std::to_string(tag % 256) + "," + std::to_string(tag * 1000 + n) + "," +
                std::to_string(n) + "." + std::to_string(10 + tag % 90) + ",0,,P" + std::to_string(tag) + " " +
                std::to_string(n) + ",x\r\n";
    return text;
}

// Reads a little-endian number: the bytes 09 03 give 9 + 3 * 256 = 777. Bytes past the end of the
// record count as zero instead of being read, and the width must not exceed 4, the size of the
// result.
uint32_t Field(const TBytes& record, size_t offset, size_t width) {
    uint32_t value = 0;
    for (size_t i = 0; i < width && offset + i < record.size(); ++i)
        value |= uint32_t(record[offset + i]) << (8 * i);
    return value;
}

// The scale holds goods 1..count of GoodsFile(count, tag): group, code, price and name of each.
void ExpectHolds(TVirtualScale& scale, unsigned count, unsigned tag, const std::string& which) {
    for (unsigned n = 1; n <= count; ++n) {
        const TBytes main = scale.GoodsMain(int(n));
        // The bytes are indexed directly below, so a record of another size must stop here. ASSERT
        // leaves just this helper; the calling test goes on, with the failure recorded.
        ASSERT_EQ(main.size(), 61u) << which << " goods " << n;
        EXPECT_EQ(main[1], tag % 256) << which << " goods " << n;
        EXPECT_EQ(Field(main, 2, 3), tag * 1000 + n) << which << " goods " << n;
        // The record holds the price in hundredths: entry 5 of tag 21 gives 500 + 10 + 21 = 531,
        // which the goods file wrote as 5.31.
        EXPECT_EQ(Field(main, 5, 3), n * 100 + 10 + tag % 90) << which << " goods " << n;
        const std::string name = "P" + std::to_string(tag) + " " + std::to_string(n);
        // The name starts at byte 13. Only as many bytes as the expected name has are compared, so
        // what follows it in the record is not checked.
        EXPECT_EQ(std::string(main.begin() + 13, main.begin() + 13 + long(name.size())), name) << which << " goods " << n;
    }
}

// The cp1251 bytes of a UTF-8 text, as Russian Excel's plain "CSV" saves it.
std::string Cp1251(const std::string& utf8) {
    // UTF-8 never takes fewer bytes than UTF-16 takes units, so a buffer of utf8.size() is large
    // enough. The length is passed explicitly, so no terminator is counted, and the resize cuts
    // the text to what was converted.
    std::wstring wide(utf8.size(), L'\0');
    wide.resize(size_t(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), &wide[0], int(wide.size()))));
    std::string bytes(wide.size() * 2 + 1, '\0');
    bytes.resize(size_t(
        WideCharToMultiByte(1251, 0, wide.data(), int(wide.size()), &bytes[0], int(bytes.size()), nullptr, nullptr)));
    return bytes;
}

// The arguments of a printed command line "scalectl A B ..." (the tests' names hold no blanks).
std::vector<std::string> ArgumentsOf(const std::string& line) {
    std::vector<std::string> args;
    // The blank belongs to the searched text: it keeps the search from stopping at the
    // "scalectl_tests_" in a temporary path. The 9 skips "scalectl " itself, so the program name
    // is not among the arguments. The line must contain that text.
    std::istringstream in(line.substr(line.find("scalectl ") + 9));
    std::string arg;
    while (in >> arg)
        args.push_back(arg.size() > 1 && arg.front() == '"' && arg.back() == '"' ? arg.substr(1, arg.size() - 2)
                       : arg.size() > 1 && arg.front() == '\'' && arg.back() == '\'' ? arg.substr(1, arg.size() - 2)
                                                                                    : arg);
    return args;
}

// Answers the first line that contains the part, or an empty string. An empty answer makes a
// following Has() check fail, because the parts looked for are not empty.
std::string LineWith(const std::string& text, const std::string& part) {
    for (const std::string& line : Lines(text))
        if (Has(line, part)) return line;
    return std::string();
}

}  // namespace

TEST(ScalectlShop, APriceListOf200ReachesFourScalesOnFourPortsWithOneSummary) {
    // Line rate: the four transfers overlap as they would on four real lines.
    const int ports[] = {51, 52, 53, 54};
    // Filled in the order of ports, so scales[i] is the scale on ports[i] when the contents are
    // compared below.
    std::vector<std::unique_ptr<TVirtualScale>> scales;
    for (int com : ports)
        scales.push_back(Launch(com, false));
    const std::string file = TempFile("shop-prices200.csv", GoodsFile(200, 7));

    const auto start = std::chrono::steady_clock::now();
    // The list mixes the accepted spellings of a port: a bare number, COM53 and com54. The rows
    // and messages are then expected under COM51 to COM54. The time limit is three times the
    // default because the scales run at line rate.
    const TToolRun run = RunScalectl({"goods", "send", file, "--to", "51:1,52:1,COM53:1,com54:1"}, 180000);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The measured time is printed for the reader and is not checked. That the transfers overlap
    // is proved by the order of the messages at the end of the test.
    std::printf("[ measured ] 200 entries to 4 scales on 4 ports: %.1f s wall, the tool says: %s\n", seconds,
                LineWith(run.Out, "scales done").c_str());

    ASSERT_EQ(run.ExitCode, 0) << run.Out << run.Err;
    for (size_t i = 0; i < scales.size(); ++i) {
        const std::string port = "COM" + std::to_string(ports[i]);
        const std::vector<std::string> row = RowOf(run.Out, port, "1");
        // Seven cells are port, scale, result, whole, cut, not sent and at least one for the time;
        // fewer would make the indexing below invalid.
        ASSERT_GE(row.size(), 7u) << port << "\n" << run.Out;
        EXPECT_EQ(row[2], "done") << run.Out;
        EXPECT_EQ(row[3], "200") << "whole\n" << run.Out;
        EXPECT_EQ(row[4], "0") << "cut\n" << run.Out;
        EXPECT_EQ(row[5], "0") << "not sent\n" << run.Out;
        EXPECT_TRUE(Has(run.Err, port + " scale 1: sending")) << run.Err;
        EXPECT_TRUE(Has(run.Err, port + " scale 1: done in")) << run.Err;
        ExpectHolds(*scales[i], 200, 7, port);
    }
    // No scale has a name here, so the table has no name column.
    EXPECT_TRUE(Has(Lines(run.Out).front(), "scale  result  whole  cut  not sent  time")) << run.Out;
    EXPECT_TRUE(Has(run.Out, "scales done: 4 of 4, in ")) << run.Out;
    EXPECT_FALSE(Has(run.Out, "resume")) << run.Out;
    // The four ran at once: every scale began before the first one ended.
    const size_t firstDone = run.Err.find(": done in");
    for (int com : ports)
        EXPECT_LT(run.Err.find("COM" + std::to_string(com) + " scale 1: sending"), firstDone) << run.Err;
}

TEST(ScalectlShop, ShopFileInExcelsForm_AStoppedAndASilentScaleEachGetTheirRowAndCommand) {
    // COM55: scale 1 is there, scale 7 is not (the same port, after scale 1); COM56 stops after
    // taking entry 13's record; another program holds COM50. Each scale has a goods file of its own, named in the shop file.
    auto meat = Launch(55, true);
    auto fish = Launch(56, true);
    auto store = Launch(50, true);
    store->Command("hold");  // another program holds COM50
    // Each file has a tag of its own, so goods sent to the wrong scale would show up in the group,
    // code, price and name that ExpectHolds compares.
    TempFile("shop-meat.csv", GoodsFile(30, 11));
    TempFile("shop-fish.csv", GoodsFile(30, 12));
    TempFile("shop-none.csv", GoodsFile(30, 13));
    // The form under test has semicolons, Russian headings and cp1251 bytes, with ports written
    // both as COM55 and as 55. The goods files are given by bare name and lie in the same folder
    // as the shop file; the commands printed later are expected to carry their full paths.
    const std::string shop = TempFile("shop-excel.csv", Cp1251("Порт;НомерВесов;Название;ФайлТоваров\r\n"
                                                               "COM55;1;Мясо;scalectl_tests_shop-meat.csv\r\n"
                                                               "55;7;Касса;scalectl_tests_shop-none.csv\r\n"
                                                               "56;1;Рыба;scalectl_tests_shop-fish.csv\r\n"
                                                               "50;1;Склад;scalectl_tests_shop-none.csv\r\n"));
    fish->Command("fault add next 13 silence end");

    // No goods file follows "send", because each row of the shop file names its own.
    const TToolRun run = RunScalectl({"--shop", shop, "goods", "send"}, 120000);
    EXPECT_EQ(run.ExitCode, 12) << run.Out << run.Err;
    const std::vector<std::string> done = RowOf(run.Out, "COM55", "1");
    const std::vector<std::string> silent = RowOf(run.Out, "COM55", "7");
    const std::vector<std::string> cut = RowOf(run.Out, "COM56", "1");
    const std::vector<std::string> held = RowOf(run.Out, "COM50", "1");
    ASSERT_GE(held.size(), 8u) << run.Out;
    // The five cells from 2 to 6 are name, result, whole, cut and not sent. The port never opened,
    // so all 30 entries count as not sent.
    EXPECT_EQ(std::vector<std::string>(held.begin() + 2, held.begin() + 7),
              (std::vector<std::string>{"Склад", "failed", "0", "0", "30"}))
        << run.Out;
    EXPECT_TRUE(Has(LineWith(run.Out, "COM50  1"), "port held by another program [8]")) << run.Out;
    ASSERT_GE(done.size(), 8u) << run.Out;
    ASSERT_GE(silent.size(), 8u) << run.Out;
    ASSERT_GE(cut.size(), 8u) << run.Out;
    EXPECT_EQ(std::vector<std::string>(done.begin() + 2, done.begin() + 7),
              (std::vector<std::string>{"Мясо", "done", "30", "0", "0"}))
        << run.Out;
    EXPECT_EQ(std::vector<std::string>(silent.begin() + 2, silent.begin() + 7),
              (std::vector<std::string>{"Касса", "failed", "0", "0", "30"}))
        << run.Out;
    // 12 + 1 + 17 = 30: entries 1 to 12 were confirmed, entry 13 was under way when the answers
    // stopped, and 14 to 30 were never begun.
    EXPECT_EQ(std::vector<std::string>(cut.begin() + 2, cut.begin() + 7),
              (std::vector<std::string>{"Рыба", "failed", "12", "1", "17"}))
        << run.Out;
    EXPECT_TRUE(Has(LineWith(run.Out, "COM55  7"), "no answer [5]")) << run.Out;
    EXPECT_TRUE(Has(Lines(run.Out).front(), "port   scale  name   result  whole  cut  not sent  time")) << run.Out;
    EXPECT_TRUE(Has(LineWith(run.Out, "COM56  1"), "no answer [5]")) << run.Out;
    EXPECT_TRUE(Has(run.Out, "scales failed: 3 of 4 (done: 1), in ")) << run.Out;
    // The causes in full, each under its scale's name.
    EXPECT_TRUE(Has(run.Err, "COM55 scale 7 (Касса): no answer from scale 7 on COM55")) << run.Err;
    EXPECT_TRUE(Has(run.Err, "COM56 scale 1 (Рыба): no answer from scale 1 on COM56")) << run.Err;
    EXPECT_TRUE(Has(run.Err, "12 entries reached the scale whole (goods 1..12)")) << run.Err;
    ExpectHolds(*meat, 30, 11, "COM55");
    // Thirteen, though the table says 12 whole: the scale stored entry 13 before it fell silent,
    // and without an answer the tool can count it only as cut.
    ExpectHolds(*fish, 13, 12, "COM56 before the stop");

    // Each resumes its scale's send where it stopped: the silent one from its first entry.
    const std::string again = LineWith(run.Out, "resume COM55 scale 7 (Касса): ");
    ASSERT_FALSE(again.empty()) << run.Out;
    // Nothing reached scale 7, so its command starts from entry 1.
    EXPECT_EQ(ArgumentsOf(again), (std::vector<std::string>{"--port", "55", "--scale", "7", "goods", "send",
                                                            TempPath("shop-none.csv"), "--from", "1"}))
        << run.Out;
    // The one whose port would not open gets the command that repeats its send.
    EXPECT_EQ(ArgumentsOf(LineWith(run.Out, "repeat COM50 scale 1 (Склад): ")),
              (std::vector<std::string>{"--port", "50", "--scale", "1", "goods", "send", TempPath("shop-none.csv")}))
        << run.Out;
    store->Command("release");
    const std::string resume = LineWith(run.Out, "resume COM56 scale 1 (Рыба): ");
    ASSERT_FALSE(resume.empty()) << run.Out;
    const std::vector<std::string> args = ArgumentsOf(resume);
    // Resuming starts at the cut entry 13, not at 14, since the tool has no confirmation that it
    // arrived.
    EXPECT_EQ(args, (std::vector<std::string>{"--port", "56", "--scale", "1", "goods", "send",
                                              TempPath("shop-fish.csv"), "--from", "13"}))
        << resume;
    // The arguments run here are the ones taken from the printed line, so the test shows that the
    // command works as the user would copy it. Entries 13 to 30 are 30 - 13 + 1 = 18.
    const TToolRun resumed = RunScalectl(args);
    EXPECT_EQ(resumed.ExitCode, 0) << resumed.Err;
    EXPECT_TRUE(Has(resumed.Out, "sent 18 goods entries")) << resumed.Out;
    ExpectHolds(*fish, 30, 12, "COM56 resumed");
}

TEST(ScalectlShop, ReceiveWritesOneFilePerScaleNamedByPortAndScale_AndNeverOverwrites) {
    auto first = Launch(57, true);
    auto second = Launch(58, true);
    ASSERT_EQ(RunScalectl({"goods", "send", TempFile("shop-r57.csv", GoodsFile(20, 21)), "--port", "57"}).ExitCode, 0);
    ASSERT_EQ(RunScalectl({"goods", "send", TempFile("shop-r58.csv", GoodsFile(20, 22)), "--port", "58"}).ExitCode, 0);
    const std::string base = TempPath("shop-received.csv");
    const std::string file57 = TempPath("shop-received-COM57-1.csv"), file58 = TempPath("shop-received-COM58-1.csv");
    DeleteFileA(file57.c_str());
    DeleteFileA(file58.c_str());

    const TToolRun run = RunScalectl({"goods", "receive", "1", "20", "--to", "57:1,58:1", "-o", base});
    ASSERT_EQ(run.ExitCode, 0) << run.Out << run.Err;
    const std::vector<std::string> row57 = RowOf(run.Out, "COM57", "1"), row58 = RowOf(run.Out, "COM58", "1");
    ASSERT_GE(row57.size(), 7u) << run.Out;
    EXPECT_EQ(row57[2], "done");
    EXPECT_EQ(row57[3], "20") << run.Out;
    EXPECT_EQ(row57[4], "0") << run.Out;
    EXPECT_TRUE(Has(LineWith(run.Out, "COM58  1"), file58)) << run.Out;
    const std::vector<std::string> lines57 = Lines(FileBytes(file57)), lines58 = Lines(FileBytes(file58));
    ASSERT_EQ(lines57.size(), 21u);
    ASSERT_EQ(lines58.size(), 21u);
    EXPECT_TRUE(Has(lines57[5], ",21,21005,5.31,")) << lines57[5];
    EXPECT_TRUE(Has(lines58[5], ",22,22005,5.32,")) << lines58[5];

    // Again: the files are there, so nothing is received and nothing changes.
    first->ClearExchangeLog();
    second->ClearExchangeLog();
    const std::string before = FileBytes(file57);
    const TToolRun again = RunScalectl({"goods", "receive", "1", "20", "--to", "57:1,58:1", "-o", base});
    EXPECT_EQ(again.ExitCode, 7) << again.Out << again.Err;
    EXPECT_TRUE(Has(again.Err, file57 + " already exists; nothing was received")) << again.Err;
    EXPECT_TRUE(Has(again.Err, file58 + " already exists; nothing was received")) << again.Err;
    EXPECT_EQ(FileBytes(file57), before);
    EXPECT_TRUE(first->ExchangeLog().empty());
    EXPECT_TRUE(second->ExchangeLog().empty());

    // --force, as for one receive: each file is replaced once its scale's receive succeeded.
    ASSERT_EQ(RunScalectl({"goods", "send", TempFile("shop-r57b.csv", GoodsFile(20, 23)), "--port", "57"}).ExitCode, 0);
    const TToolRun forced = RunScalectl({"goods", "receive", "1", "20", "--to", "57:1,58:1", "-o", base, "--force"});
    EXPECT_EQ(forced.ExitCode, 0) << forced.Out << forced.Err;
    EXPECT_TRUE(Has(Lines(FileBytes(file57))[5], ",23,23005,5.33,")) << FileBytes(file57);
    EXPECT_EQ(Lines(FileBytes(file58)), lines58);

    // A forced receive that fails on one scale: the command that repeats it keeps --force, so
    // pasted it replaces that scale's file instead of being refused.
    second->Command("fault add next 3 silence data");
    const TToolRun failed = RunScalectl({"goods", "receive", "1", "20", "--to", "57:1,58:1", "-o", base, "--force"});
    EXPECT_EQ(failed.ExitCode, 12) << failed.Out << failed.Err;
    const std::vector<std::string> repeat = ArgumentsOf(LineWith(failed.Out, "repeat COM58 scale 1: "));
    EXPECT_EQ(repeat, (std::vector<std::string>{"--port", "58", "--scale", "1", "goods", "receive", "1", "20", "-o",
                                                file58, "--force"}))
        << failed.Out;
    EXPECT_EQ(RunScalectl(repeat).ExitCode, 0);
}

TEST(ScalectlShop, KeysSetAndLabelSetReachEveryScale) {
    auto first = Launch(59, true);
    auto second = Launch(60, true);
    const TToolRun keys = RunScalectl({"keys", "set", "5=777", "63=12", "--to", "59:1,60:1"});
    ASSERT_EQ(keys.ExitCode, 0) << keys.Out << keys.Err;
    for (TVirtualScale* scale : {first.get(), second.get()}) {
        const TBytes table = scale->KeyTable();
        // The table has two bytes per key, starting with key 1, so key n lies at 2 * (n - 1): key
        // 5 at byte 8 and key 63 at byte 124.
        EXPECT_EQ(Field(table, 2 * 4, 2), 777u);
        EXPECT_EQ(Field(table, 2 * 62, 2), 12u);
    }
    EXPECT_TRUE(Has(LineWith(keys.Out, "COM60  1"), "done")) << keys.Out;
    EXPECT_TRUE(Has(keys.Err, "COM59 scale 1: wrote the key table")) << keys.Err;

    // In Russian, as the rest of the tool.
    const TToolRun label =
        RunScalectl({"--lang", "ru", "label", "set", "department=7", "format=B60", "--to", "59:1,60:1"});
    ASSERT_EQ(label.ExitCode, 0) << label.Out << label.Err;
    // rfind with position 0 can match only at the start, so comparing it with 0 means "begins
    // with".
    EXPECT_EQ(Lines(label.Out).front().rfind("порт   весы  итог    время", 0), 0u) << label.Out;
    EXPECT_TRUE(Has(Lines(label.Out).front(), "  причина")) << label.Out;
    // at() throws when the row is missing or short, which fails the test instead of reading past
    // the end.
    EXPECT_EQ(RowOf(label.Out, "COM60", "1").at(2), "готово") << label.Out;
    EXPECT_TRUE(Has(label.Out, "готово весов: 2 из 2, за ")) << label.Out;
    EXPECT_TRUE(Has(label.Err, "COM59 весы 1: готово за ")) << label.Err;
    // The settings are read back from each scale by a separate one-scale command, so the check
    // does not rest on the summary of the tool that wrote them.
    for (const char* port : {"59", "60"}) {
        const TToolRun got = RunScalectl({"--port", port, "label", "get"});
        EXPECT_TRUE(Has(got.Out, "format=B60\n")) << got.Out;
        EXPECT_TRUE(Has(got.Out, "department=7\n")) << got.Out;
    }
}

// Scales 1 and 2 on one line, as a shop hangs them on one port: the line carries one exchange at
// a time, so the tool does the port's scales one after the other, each with its own data.
TEST(ScalectlShop, TwoScalesOnOnePortRunOneAfterTheOtherEachWithItsOwnData) {
    TLaunchOptions options;
    options.ComPort = 62;
    options.ScaleNumbers = {1, 2};
    options.Instant = true;
    TVirtualScale line(options);
    std::unique_ptr<TVirtualScale> first = line.ScaleOnLine(1), second = line.ScaleOnLine(2);
    TempFile("shop-line1.csv", GoodsFile(20, 31));
    TempFile("shop-line2.csv", GoodsFile(20, 32));
    const std::string shop = TempFile("shop-one-line.csv", Cp1251("Порт;НомерВесов;Название;ФайлТоваров\r\n"
                                                                  "COM62;1;Мясо;scalectl_tests_shop-line1.csv\r\n"
                                                                  "62;2;Рыба;scalectl_tests_shop-line2.csv\r\n"));

    const TToolRun sent = RunScalectl({"--shop", shop, "goods", "send"});
    ASSERT_EQ(sent.ExitCode, 0) << sent.Out << sent.Err;
    EXPECT_EQ(RowOf(sent.Out, "COM62", "1").at(3), "done") << sent.Out;
    EXPECT_EQ(RowOf(sent.Out, "COM62", "2").at(3), "done") << sent.Out;
    ExpectHolds(*first, 20, 31, "scale 1");
    ExpectHolds(*second, 20, 32, "scale 2");
    // One after the other: scale 2 began once scale 1 had ended; no exchange broke another off.
    const size_t firstDone = sent.Err.find("COM62 scale 1 (Мясо): done in");
    ASSERT_NE(firstDone, std::string::npos) << sent.Err;
    EXPECT_GT(sent.Err.find("COM62 scale 2 (Рыба): sending"), firstDone) << sent.Err;
    EXPECT_EQ(line.Stats().Aborted, 0u);

    // Back with --to: each scale's entries into the file of its own number.
    const std::string base = TempPath("shop-line.csv");
    const std::string file1 = TempPath("shop-line-COM62-1.csv"), file2 = TempPath("shop-line-COM62-2.csv");
    DeleteFileA(file1.c_str());
    DeleteFileA(file2.c_str());
    const TToolRun received = RunScalectl({"goods", "receive", "1", "20", "--to", "62:1,COM62:2", "-o", base});
    ASSERT_EQ(received.ExitCode, 0) << received.Out << received.Err;
    EXPECT_TRUE(Has(Lines(FileBytes(file1)).at(5), ",31,31005,5.41,")) << FileBytes(file1);
    EXPECT_TRUE(Has(Lines(FileBytes(file2)).at(5), ",32,32005,5.42,")) << FileBytes(file2);
    EXPECT_EQ(line.Stats().Aborted, 0u);
}

TEST(ScalectlShop, BadRequestsAreRefusedBeforeAnyScaleIsTalkedTo) {
    const std::string goods = TempFile("shop-bad-goods.csv", GoodsFile(3, 1));
    const std::string noFile = TempFile("shop-no-goods.csv", "port,scale,name\r\n61,1,A\r\n");
    const std::string twice = TempFile("shop-twice.csv", "port;scale\r\n61;1\r\nCOM61;1\r\n");
    const std::string badPort = TempFile("shop-bad-port.csv", "port,scale\r\nCOM0,1\r\n");
    const std::string lost = TempFile("shop-lost-goods.csv", "port,scale,goods\r\n61,1,scalectl_tests_shop-lost.csv\r\n");
    DeleteFileA(TempPath("shop-lost.csv").c_str());
    const std::string emptyShop = TempFile("shop-empty.csv", "\r\n");
    struct TCase {
        const char* Label;
        std::vector<std::string> Args;
        int Exit;
        std::string Says;
    } cases[] = {
        {"weight", {"weight", "--to", "61:1"}, 2, "--to and --shop are for goods send"},
        {"with --port", {"goods", "send", goods, "--to", "61:1", "--port", "2"}, 2, "--port and --scale are for one"},
        {"with --from", {"goods", "send", goods, "--to", "61:1", "--from", "2"}, 2, "--from resumes one scale"},
        {"both", {"goods", "send", goods, "--to", "61:1", "--shop", noFile}, 2, "--to and --shop both"},
        {"bad item", {"goods", "send", goods, "--to", "61:1,61"}, 2, "'61' is not PORT:SCALE"},
        {"twice", {"goods", "send", goods, "--to", "61:1,COM61:1"}, 2, "names scale 1 on COM61 twice"},
        {"no goods file", {"goods", "send", "--shop", noFile}, 2, "line 2 names no goods file"},
        {"row twice", {"goods", "send", goods, "--shop", twice}, 2, "line 3: scale 1 on COM61 is already on line 2"},
        {"bad port", {"goods", "send", goods, "--shop", badPort}, 2, "'COM0' is not a port"},
        {"missing goods", {"goods", "send", TempPath("shop-missing.csv"), "--to", "61:1"}, 7, "shop-missing.csv"},
        {"empty shop file", {"goods", "send", goods, "--shop", emptyShop}, 2,
         emptyShop + " is empty: it names no scales; nothing was sent"},
        {"lost goods file", {"goods", "send", "--shop", lost}, 7,
         lost + ": line 2, the goods file of scale 1 on COM61: cannot open " + TempPath("shop-lost.csv")},
    };
    for (const TCase& c : cases) {
        const TToolRun run = RunScalectl(c.Args);
        EXPECT_EQ(run.ExitCode, c.Exit) << c.Label << ": " << run.Err;
        EXPECT_TRUE(Has(run.Err, c.Says)) << c.Label << ": " << run.Err;
        EXPECT_TRUE(run.Out.empty()) << c.Label << ": " << run.Out;
    }
}
