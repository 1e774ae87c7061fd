// scalectl.exe against the virtual scale: each test runs the real exe as a child process (which
// hosts the real Bilanco.dll through the host stand-in) and checks its exit code, its output and
// what the scale holds afterwards. Each test has a COM port of its own.
#include <gtest/gtest.h>
#include <windows.h>
#include <memory>
#include <string>
#include <vector>
#include "ToolRun.h"
#include "UnixPort.h"
#include "VirtualScaleClient.h"

using namespace NVirtualScaleClient;

namespace {

// Builds the bytes a scale should hold, apart from the tool's own code, and compares them with
// what the tool writes or prints. Oem and Put encode text and numbers, MainRecord lays them out as
// one goods record, and Snapshot copies whole entries so that two states can be compared. The
// virtual scale's exchange log shows whether a refused command reached the line. That log keeps
// growing, so a test that judges by it clears it just before the run in question.
std::string Port(int com) { return std::to_string(com); }

// Text in the scale's code page 866, cut or padded with zeros to `width` bytes.
TBytes Oem(const std::wstring& text, size_t width) {
    TBytes bytes(width, 0);
    // Code page 866 takes one byte per character, so this is more than enough room. The extra byte
    // also keeps &narrow[0] pointing at a real element when the text is empty.
    std::string narrow(text.size() * 2 + 1, '\0');
    // The length is passed explicitly, so no terminating zero is converted or counted. An empty
    // text makes the call return 0, and the field stays all zeros. A character the page lacks
    // would be replaced without notice, so expected texts must use only characters that 866 has.
    const int n =
        WideCharToMultiByte(866, 0, text.c_str(), int(text.size()), &narrow[0], int(narrow.size()), nullptr, nullptr);
    // Text that fills the field leaves no closing zero: 24 letters in a name of 24 bytes take all
    // of them, and anything longer is cut.
    for (int i = 0; i < n && size_t(i) < width; ++i)
        bytes[size_t(i)] = uint8_t(narrow[size_t(i)]);
    return bytes;
}

// Writes the value low byte first and drops whatever does not fit the width: 12345 (0x3039) in
// three bytes becomes 39 30 00. The record must already reach offset + width, as nothing here
// extends it.
void Put(TBytes& record, size_t offset, uint32_t value, size_t width) {
    for (size_t i = 0; i < width; ++i)
        record[offset + i] = uint8_t(value >> (8 * i));
}

// One goods entry in readable form, from which the test fills the scale. Price is in hundredths
// (12345 is printed as 123.45). Code, Price and Total travel in three bytes, so 16777215 is their
// ceiling. ShelfLife must hold three bytes, because MainRecord reads exactly that many.
struct TSeedGoods {
    int Number;
    uint8_t Kind, Group;
    uint32_t Code, Price;
    uint16_t Tare;
    TBytes ShelfLife;
    std::wstring Name1, Name2;
    std::vector<std::wstring> Lines;
    uint32_t Total;
};

// The fields stand back to back: kind 0, group 1, code 2..4, price 5..7, tare 8..9, shelf life
// 10..12, first name 13..36, second name 37..60. The last one ends exactly at the record's 61
// bytes. Information lines and the total are not part of it and are set separately.
TBytes MainRecord(const TSeedGoods& g) {
    TBytes main(61, 0);
    main[0] = g.Kind;
    main[1] = g.Group;
    Put(main, 2, g.Code, 3);
    Put(main, 5, g.Price, 3);
    Put(main, 8, g.Tare, 2);
    for (size_t i = 0; i < 3; ++i)
        main[10 + i] = g.ShelfLife[i];
    const TBytes name1 = Oem(g.Name1, 24), name2 = Oem(g.Name2, 24);
    std::copy(name1.begin(), name1.end(), main.begin() + 13);
    std::copy(name2.begin(), name2.end(), main.begin() + 37);
    return main;
}

// Everything the scale keeps for goods 1..count.
struct TDatabase {
    std::vector<TBytes> Records;
    // Records are compared by position, so both sides must come from Snapshot with the same count.
    bool operator==(const TDatabase& o) const { return Records == o.Records; }
};

// Takes 14 records per entry: the main one, twelve lines and the total. All twelve lines are read
// whatever the label format allows, so a change to a line outside the format shows up too.
TDatabase Snapshot(TVirtualScale& scale, int count) {
    TDatabase db;
    for (int n = 1; n <= count; ++n) {
        db.Records.push_back(scale.GoodsMain(n));
        for (int line = 1; line <= 12; ++line)
            db.Records.push_back(scale.GoodsLine(n, line));
        db.Records.push_back(scale.GoodsTotal(n));
    }
    return db;
}

// Counts the logged exchanges of one command since the log was last cleared, those of earlier runs
// included.
size_t Exchanges(TVirtualScale& scale, int command) {
    size_t n = 0;
    for (const TExchangeRecord& r : scale.ExchangeLog())
        n += r.Command == command ? 1 : 0;
    return n;
}

constexpr int cmdSetLabelFormat = 1, cmdGetLabelFormat = 2, cmdWriteGoods = 5, cmdSetKeys = 7;

// Ends every line with a bare "\n", the last one too. Goods files built with it therefore have
// other line ends than the "\r\n" of the files the tool writes.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Five information columns, one more than the four lines that format B50 allows, so that a row can
// go beyond the format. There is no line end here; the user of the header adds it.
const std::string GoodsHeader =
    "number,kind,group,code,price,tare,shelf_life,name1,name2,info1,info2,info3,info4,info5";

}  // namespace

TEST(Scalectl, Weight_PrintsTheScalesWeight) {
    auto scale = LaunchScale(21);
    // More than two bytes hold: a weight cut to 16 bits would be printed as 57920.
    scale->SetWeight(123456);
    const TToolRun run = RunScalectl({"--port", Port(21), "weight"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "123456\n");
}

TEST(Scalectl, KeysSet_ChangesOnlyTheKeysGivenAndKeysGetPrintsAll63) {
    auto scale = LaunchScale(22, true);
    TBytes keys(126, 0);
    // Key k gets 100 + k at offset 2 * (k - 1): key 1 holds 101 at offset 0, key 63 holds 163 at
    // offset 124. No two keys are alike, so a table shifted by one key would be noticed.
    for (int k = 1; k <= 63; ++k)
        Put(keys, size_t(2 * (k - 1)), uint32_t(100 + k), 2);
    scale->SetKeyTable(keys);

    // The first and the last key of the table, the last with the largest value two bytes can hold.
    const TToolRun set = RunScalectl({"--port", Port(22), "keys", "set", "1=7", "63=65535"});
    ASSERT_EQ(set.ExitCode, 0) << set.Err;
    EXPECT_EQ(set.Out, "wrote the key table: 2 keys changed\n");
    // Starts from the seeded table, so the comparison covers the 61 keys that were not named as
    // well as the two that were.
    TBytes expected = keys;
    Put(expected, 0, 7, 2);
    Put(expected, 124, 65535, 2);
    EXPECT_EQ(scale->KeyTable(), expected);

    const TToolRun get = RunScalectl({"--port", Port(22), "keys", "get"});
    ASSERT_EQ(get.ExitCode, 0) << get.Err;
    std::string want = "1=7\n";
    for (int k = 2; k <= 62; ++k)
        want += std::to_string(k) + "=" + std::to_string(100 + k) + "\n";
    EXPECT_EQ(get.Out, want + "63=65535\n");

    // What keys get printed is a file keys set takes back; a bad item sends nothing.
    scale->ClearExchangeLog();
    const TToolRun again = RunScalectl({"--port", Port(22), "keys", "set", "--file", TempFile("keys.txt", get.Out)});
    EXPECT_EQ(again.ExitCode, 0) << again.Err;
    EXPECT_EQ(scale->KeyTable(), expected);
    scale->ClearExchangeLog();
    // The first line is good and the second names key 64, one past the end. The empty log below
    // means that the good line was not applied and that not even the old table was read.
    const TToolRun bad =
        RunScalectl({"--port", Port(22), "keys", "set", "--file", TempFile("badkeys.txt", "1=5\n64=1\n")});
    EXPECT_EQ(bad.ExitCode, 2);
    EXPECT_NE(bad.Err.find("line 2 of"), std::string::npos) << bad.Err;
    EXPECT_TRUE(scale->ExchangeLog().empty());
}

TEST(Scalectl, LabelSet_WritesCyrillicSettingsThatLabelGetPrintsBack) {
    auto scale = LaunchScale(26, true);
    // B5 is the short form of B50: the scale stores it as {1, 50} and label get prints B50.
    const std::string settings = Lines({"format=B5", "department=3", "barcode_type=2", "mark_text=РСТ",
                                        "advert1=Магазин \"Ромашка\", №1", "empty_name2=Ёлка 2°"});
    const TToolRun set = RunScalectl({"--port", Port(26), "label", "set", "--file", TempFile("label.txt", settings)});
    ASSERT_EQ(set.ExitCode, 0) << set.Err;
    EXPECT_EQ(scale->LabelFormat(), TBytes({1, 50}));
    const TBytes params = scale->LabelParams();
    // Stops the test here on a wrong size, because the ranges below reach up to byte 106.
    ASSERT_EQ(params.size(), 106u);
    EXPECT_EQ(params[0], 3);
    EXPECT_EQ(params[2], 2);
    // Three letters in a field of four bytes, so the last byte has to be zero.
    EXPECT_EQ(TBytes(params.begin() + 6, params.begin() + 10), Oem(L"РСТ", 4));
    EXPECT_EQ(TBytes(params.begin() + 10, params.begin() + 34), Oem(L"Магазин \"Ромашка\", №1", 24));
    EXPECT_EQ(TBytes(params.begin() + 82, params.begin() + 106), Oem(L"Ёлка 2°", 24));

    const TToolRun get = RunScalectl({"--port", Port(26), "label", "get"});
    ASSERT_EQ(get.ExitCode, 0) << get.Err;
    // Settings that were not in the file come back as 0 or empty, in the tool's own fixed order.
    EXPECT_EQ(get.Out, Lines({"format=B50", "department=3", "piece_department=0", "barcode_type=2", "print_date=0",
                              "print_price=0", "print_mark=0", "mark_text=РСТ", "advert1=Магазин \"Ромашка\", №1",
                              "advert2=", "empty_name1=", "empty_name2=Ёлка 2°"}));

    // A character the scale cannot hold is refused before anything is sent.
    scale->ClearExchangeLog();
    // The first line alone would be a valid change to B60. If settings were sent as they are read,
    // the format would no longer be {1, 50} at the end of the test.
    const TToolRun bad = RunScalectl(
        {"--port", Port(26), "label", "set", "--file", TempFile("badlabel.txt", "format=B6\nadvert2=Сыр — свежий\n")});
    EXPECT_EQ(bad.ExitCode, 2);
    EXPECT_NE(bad.Err.find("line 2 of"), std::string::npos) << bad.Err;
    EXPECT_NE(bad.Err.find("U+2014"), std::string::npos) << bad.Err;
    EXPECT_EQ(Exchanges(*scale, cmdSetLabelFormat), 0u);
    EXPECT_EQ(scale->LabelFormat(), TBytes({1, 50}));
}

TEST(Scalectl, GoodsReceiveThenSend_LeavesTheScalesDatabaseUnchanged) {
    auto scale = LaunchScale(23);    // line timing, as a real scale
    scale->SetLabelFormat({1, 50});  // B50: four information lines per entry
    // Entry 1 is ordinary, with an empty line between filled ones. Entry 2 has numbers at their
    // ceilings, a second name and lines that fill their fields, and quotes in its first name.
    // Entry 3 is all zeros and blanks. Entry 4 has outer blanks in a name and only one line.
    const std::vector<TSeedGoods> goods = {
        {1,
         1,
         2,
         200001,
         12345,
         50,
         {25, 12, 31},
         L"Колбаса докторская",
         L"Весовая, 1 кг",
         {L"Состав: свинина, говядина", L"Хранить при +2..+6 °C", L"", L"ГОСТ Р 52196 №1"},
         7000},
        {2,
         255,
         0,
         16777215,
         16777215,
         65535,
         {44, 1, 0},
         L"Сыр \"Российский\"",
         std::wstring(24, L'Ж'),
         {std::wstring(48, L'ё'), std::wstring(48, L'x'), L"a", L"b"},
         16777215},
        {3, 0, 0, 0, 0, 0, {0, 0, 0}, L"", L"", {}, 0},
        {4, 7, 7, 7, 7, 7, {0, 1, 1}, L"Ёлки-палки", L"  пробелы  ", {L"·"}, 1},
    };
    for (const TSeedGoods& g : goods) {
        scale->SetGoodsMain(g.Number, MainRecord(g));
        // Only the lines given are set; the others stay as the new scale has them.
        for (size_t i = 0; i < g.Lines.size(); ++i)
            scale->SetGoodsLine(g.Number, int(i + 1), Oem(g.Lines[i], 48));
        TBytes total(3, 0);
        Put(total, 0, g.Total, 3);
        scale->SetGoodsTotal(g.Number, total);
    }
    scale->SetGoodsLine(1, 5, Oem(L"beyond the format: never moved", 48));
    // Five entries although four are moved: the fifth would show a write past the end of the
    // range.
    const TDatabase before = Snapshot(*scale, 5);

    const std::string file = TempPath("roundtrip.csv");
    // The receive runs without --force, so a file left by an earlier run is removed first.
    DeleteFileA(file.c_str());
    // With --parts 7 the totals come along as the last column. The send below uses --parts 3, main
    // records and lines, and leaves the totals on the scale alone.
    const TToolRun receive =
        RunScalectl({"--port", Port(23), "goods", "receive", "1", "4", "--parts", "7", "-o", file});
    ASSERT_EQ(receive.ExitCode, 0) << receive.Err;
    const std::string csv = FileBytes(file);
    EXPECT_NE(
        csv.find("1,1,2,200001,123.45,50,31.12.2025,Колбаса докторская,\"Весовая, 1 кг\",\"Состав: свинина, говядина\","
                 "Хранить при +2..+6 °C,,ГОСТ Р 52196 №1,,,,,,,,,7000\r\n"),
        std::string::npos)
        << csv;
    // A third shelf life byte of 0 means a number of days, low byte first: 44 + 1 * 256 = 300.
    // Quotes inside a field are doubled.
    EXPECT_NE(csv.find("\r\n2,255,0,16777215,167772.15,65535,300,\"Сыр \"\"Российский\"\"\","), std::string::npos)
        << csv;
    EXPECT_NE(csv.find("\r\n3,0,0,0,0.00,0,0,,,,,,,,,,,,,,,0\r\n"), std::string::npos) << csv;
    // The name is quoted to keep its outer blanks. Shelf life {0, 1, 1} has a day in the third
    // byte, so it is the date 01.01.2000 and not a number of days.
    EXPECT_NE(csv.find("\r\n4,7,7,7,0.07,7,01.01.2000,Ёлки-палки,\"  пробелы  \",·,,,,,,,,,,,,1\r\n"),
              std::string::npos)
        << csv;

    scale->ClearExchangeLog();
    const uint64_t writtenBefore = scale->GoodsWrittenCount();
    const TToolRun send = RunScalectl({"--port", Port(23), "goods", "send", file, "--parts", "3"});
    ASSERT_EQ(send.ExitCode, 0) << send.Err;
    EXPECT_NE(send.Out.find("sent 4 goods entries"), std::string::npos) << send.Out;
    // 4 * (1 + 4) = 20 writes: the main record and all four lines of the format for each entry,
    // even for entry 3, which has no text. Without this count, a send that wrote nothing would
    // pass the comparison below as well.
    EXPECT_EQ(Exchanges(*scale, cmdWriteGoods), 4u * (1 + 4));  // the send really wrote every part
    EXPECT_EQ(scale->GoodsWrittenCount() - writtenBefore, 4u);
    EXPECT_TRUE(Snapshot(*scale, 5) == before);
}

TEST(Scalectl, GoodsSendOfABadFile_SendsNothingAndNamesTheRow) {
    auto scale = LaunchScale(24, true);
    scale->SetLabelFormat({1, 50});
    struct TCase {
        const char* Label;
        std::string Csv;
        std::vector<std::string> Parts;
        std::vector<std::string> Named;
    };
    // Each file has good rows besides the bad one, so a tool that sent rows as it read them would
    // be caught. In the last case the first row fills exactly the four lines allowed and passes,
    // and the second adds a fifth; --parts 3 is what makes the lines count.
    const std::vector<TCase> cases = {
        // The name on line 3 spans two lines (a quote left open, or a line break, which is no
        // text for the scale), so the bad price stands on line 5.
        {"price with three decimals after a field of two lines",
         Lines({GoodsHeader, "1,0,0,1,1.00,0,0,Сыр,,,,,,", "2,0,0,2,2.00,0,0,\"Хлеб,\nржаной\",,,,,,",
                "3,0,0,3,12.345,0,0,a,,,,,,"}),
         {},
         {"line 3, column name1: the field runs on from this line to line 4: ",
          "line 5, column price: '12.345' is not a price"}},
        {"character the scale lacks",
         Lines({GoodsHeader, "1,0,0,1,1.00,0,0,Сыр,,,,,,", "2,0,0,2,2.00,0,0,Сыр — свежий,,,,,,"}),
         {},
         {"line 3, column name1: character U+2014"}},
        {"information line beyond the label format",
         Lines({GoodsHeader, "1,0,0,1,1.00,0,0,Сыр,,a,b,c,d,", "2,0,0,2,2.00,0,0,Хлеб,,a,b,c,d,e"}),
         {"--parts", "3"},
         {"line 3, column info5: the scale's label format allows 4 information lines"}},
    };
    for (const TCase& c : cases) {
        scale->ClearExchangeLog();
        std::vector<std::string> args = {"--port", Port(24), "goods", "send", TempFile("bad.csv", c.Csv)};
        args.insert(args.end(), c.Parts.begin(), c.Parts.end());
        const TToolRun run = RunScalectl(args);
        EXPECT_EQ(run.ExitCode, 6) << c.Label << ": " << run.Err;
        for (const std::string& named : c.Named)
            EXPECT_NE(run.Err.find(named), std::string::npos) << c.Label << ": " << run.Err;
        EXPECT_NE(run.Err.find("nothing was sent"), std::string::npos) << c.Label << ": " << run.Err;
        EXPECT_EQ(Exchanges(*scale, cmdWriteGoods), 0u) << c.Label;
        // Only the label format may have been read, to count the information lines.
        EXPECT_EQ(scale->ExchangeLog().size(), Exchanges(*scale, cmdGetLabelFormat)) << c.Label;
    }
    // An empty file (or one of blank lines) is said to be empty, and only that: no form to tell,
    // no rows to call bad.
    for (const std::string empty : {"", "\r\n\r\n"}) {
        const std::string path = TempFile("empty.csv", empty);
        const TToolRun run = RunScalectl({"--port", Port(24), "goods", "send", path});
        EXPECT_EQ(run.ExitCode, 6) << run.Err;
        // The whole error text is compared, so one more message about the same file would fail the
        // test.
        EXPECT_EQ(run.Err, "scalectl: " + path + " is empty: it holds no header row and no goods; nothing was sent\n");
    }
    EXPECT_EQ(scale->GoodsWrittenCount(), 0u);
}

TEST(Scalectl, PortThatDoesNotExist_Exits4) {
    // No scale may be launched on COM29 by another test, or this port would open.
    const TToolRun run = RunScalectl({"--port", "29", "weight"});
    EXPECT_EQ(run.ExitCode, 4) << run.Err;
    EXPECT_NE(run.Err.find("COM29 could not be opened"), std::string::npos) << run.Err;
    EXPECT_TRUE(run.Out.empty());
}

// A COM name that leads to something other than a serial device (here /dev/null) opens, but the
// first line setting is refused: the tool names that setting, not a missing port or the cable;
// ports says it is no serial line.
TEST(Scalectl, PortThatRefusesALineSetting_Exits4AndNamesTheSetting) {
    constexpr int NotASerialPort = 173;
    const TComPortLink link(NotASerialPort, "/dev/null");  // gone again when the test ends
    // Without the link the port would be missing, which ends in the same code 4 for a different
    // reason.
    ASSERT_TRUE(link.Linked());
    const TToolRun run = RunScalectl({"--port", Port(NotASerialPort), "weight"});
    EXPECT_EQ(run.ExitCode, 4) << run.Err;
    // The name of the setting is in Russian in the English message too, so both languages are
    // checked for the same words.
    EXPECT_NE(run.Err.find("COM173 opened but did not take a line setting: чтение текущих настроек порта"),
              std::string::npos)
        << run.Err;
    EXPECT_EQ(run.Err.find("could not be opened"), std::string::npos) << run.Err;
    EXPECT_TRUE(run.Out.empty());
    const TToolRun russian = RunScalectl({"--lang", "ru", "--port", Port(NotASerialPort), "weight"});
    EXPECT_EQ(russian.ExitCode, 4) << russian.Err;
    EXPECT_NE(
        russian.Err.find("scalectl: COM173 открылся, но не принял настройку линии: чтение текущих настроек порта ("),
        std::string::npos)
        << russian.Err;

    // ports tells such a name from a serial line: it opens, but has no line settings.
    const TToolRun ports = RunScalectl({"ports"});
    EXPECT_EQ(ports.ExitCode, 0) << ports.Err;
    // The blank after the number keeps a longer port number that starts with 173 from matching.
    const size_t row = ports.Out.find("COM173 ");
    ASSERT_NE(row, std::string::npos) << ports.Out;
    const std::string line = ports.Out.substr(row, ports.Out.find('\n', row) - row);
    EXPECT_NE(line.find("opens, but is no serial line"), std::string::npos) << line;
}

TEST(Scalectl, SilentScale_Exits5AndWritesNoFile) {
    auto scale = LaunchScale(25, true);
    const TToolRun wrongNumber = RunScalectl({"--port", Port(25), "--scale", "7", "weight"});
    EXPECT_EQ(wrongNumber.ExitCode, 5) << wrongNumber.Err;
    EXPECT_NE(wrongNumber.Err.find("no answer from scale 7 on COM25"), std::string::npos) << wrongNumber.Err;

    // The silence comes while the data is exchanged, after the port has opened, and must not leave
    // part of the key table on the output.
    scale->AddFault(TFaultAction::Silence(TFaultStep::Data), 1);
    const TToolRun keys = RunScalectl({"--port", Port(25), "keys", "get"});
    EXPECT_EQ(keys.ExitCode, 5) << keys.Err;
    EXPECT_TRUE(keys.Out.empty()) << keys.Out;

    // The scale falls silent in the middle of a receive: no half file is left.
    const std::string file = TempPath("cut.csv");
    // A file from an earlier run would make the check for a missing file fail.
    DeleteFileA(file.c_str());
    // Clears the key table's fault first, so that only the new one acts on the receive.
    scale->ClearFaults();
    scale->AddFault(TFaultAction::Silence(TFaultStep::End), 3);
    const TToolRun receive = RunScalectl({"--port", Port(25), "goods", "receive", "1", "5", "-o", file});
    EXPECT_EQ(receive.ExitCode, 5) << receive.Err;
    EXPECT_NE(receive.Err.find("ReceiveGoodsEnd -1"), std::string::npos) << receive.Err;
    EXPECT_FALSE(FileExists(file));
    // The file's name with ".part" added is checked too, so that unfinished goods do not stay
    // behind under another name.
    EXPECT_FALSE(FileExists(file + ".part"));
}

TEST(Scalectl, BadRequests_ExitWithTheirOwnCodes) {
    struct TCase {
        std::vector<std::string> Args;
        int Code;
        const char* Fragment;  // in the output (help) or in the error stream
    };
    // None of these gives a --port, so each answer has to come before a port is needed. A missing
    // goods file (7) is told from one that opens but holds nothing (6).
    const std::vector<TCase> cases = {
        {{"frobnicate"}, 2, "unknown command 'frobnicate'"},
        {{"goods", "receive", "1"}, 2, "needs FIRST and COUNT"},
        {{"--scale", "100", "weight"}, 2, "--scale must be 0..99"},
        {{"help"}, 0, "Exit codes:"},
        {{"goods", "send", "--help"}, 0, "Usage: scalectl [options] goods send"},
        {{"goods", "send", TempPath("does-not-exist.csv")}, 7, "cannot open"},
        {{"goods", "send", TempFile("empty.csv", "")}, 6, "empty.csv is empty: it holds no header row and no goods"},
    };
    for (const TCase& c : cases) {
        const TToolRun run = RunScalectl(c.Args);
        EXPECT_EQ(run.ExitCode, c.Code) << c.Args[0] << ": " << run.Err;
        EXPECT_NE((run.Out + run.Err).find(c.Fragment), std::string::npos) << c.Args[0] << ": " << run.Out << run.Err;
    }
}

// The messages a technician reads after a command: exact texts, counts right for one and many.
// The cases run in order against one scale, each on what the ones before left.
TEST(Scalectl, Messages_SayWhatHappenedInWords) {
    auto scale = LaunchScale(28, true);
    scale->SetLabelFormat({1, 50});  // B50: four information lines
    TBytes keys(126, 0);
    for (int k = 1; k <= 63; ++k)
        Put(keys, size_t(2 * (k - 1)), uint32_t(k), 2);
    scale->SetKeyTable(keys);
    // Differs from the seeded table in key 10 alone: 500 instead of 10. That is why sending all 63
    // keys reports one change.
    std::string allKeys;
    for (int k = 1; k <= 63; ++k)
        allKeys += std::to_string(k) + "=" + std::to_string(k == 10 ? 500 : k) + "\n";
    const std::string oneEntry =
        TempFile("one.csv", GoodsHeader + "\r\n1,0,1,7,1.00,0,0,Сыр,Весовой,Состав: молоко,,,,\r\n");
    const std::string overview = RunScalectl({"help"}).Out;
    const std::string allKeysFile = TempFile("all.txt", allKeys);
    // Every file read says how it was read.
    const std::string oneEntryRead = "scalectl: " + oneEntry + ": read as UTF-8, fields separated by ','\n";

    struct TCase {
        std::vector<std::string> Args;
        int Code;
        // Only the first "#" of a text is treated as a number, so an expected text can hold one
        // time at most.
        std::string Out, Err;  // exact; "#" stands for a whole number of milliseconds
    };
    // The order decides the counts: "10=500 11=7" reports one change only because the file before
    // it has already set key 10, and run earlier it would report two. The bad label settings come
    // with a good one, department=7, which must not be sent either.
    const std::vector<TCase> cases = {
        {{"keys", "set", "5=5"},
         0,
         "wrote the key table: no key changed (the scale held that goods number already)\n",
         ""},
        {{"keys", "set", "--file", allKeysFile},
         0,
         "wrote the key table: 1 key changed (63 given)\n",
         "scalectl: " + allKeysFile + ": read as UTF-8\n"},
        {{"keys", "set", "10=500", "11=7"}, 0, "wrote the key table: 1 key changed (2 given)\n", ""},
        {{"goods", "send", oneEntry},
         0,
         "sent 1 goods entry to scale 1 on COM28 in # ms\n",
         oneEntryRead + "scalectl: the information lines of 1 goods entry were not sent: --parts 1 sends the main records only, and "
         "the scale keeps the lines it held; use --parts 3 to send the lines too\n"},
        {{"goods", "send", oneEntry, "--parts", "3"}, 0, "sent 1 goods entry to scale 1 on COM28 in # ms\n",
         oneEntryRead},
        {{"goods", "receive", "1", "1", "-o", TempPath("one-back.csv"), "--force"},  // an earlier run's file
         0,
         "",
         "scalectl: received 1 goods entry from scale 1 on COM28 in # ms\n"},
        {{"label", "set", "format=A3", "department=7", "print_date=yes", "colour=red"},
         2,
         "",
         "scalectl: 'format=A3': 'A3' is not a label format the scale takes (A4..A9, B3..B9, C3..C9, optionally "
         "followed by 0, D0, or empty)\n"
         "scalectl: 'print_date=yes': print_date must be a whole number 0..255\n"
         "scalectl: 'colour=red': unknown setting 'colour'; the settings are format, department, piece_department, "
         "barcode_type, print_date, print_price, print_mark, mark_text, advert1, advert2, empty_name1, empty_name2\n"
         "scalectl: 3 bad settings; nothing was sent\n"},
        {{"/?"}, 0, overview, ""},
        {{"goods", "send", "/?"}, 0, RunScalectl({"help", "goods", "send"}).Out, ""},
    };
    // Compares exactly when there is no "#". Otherwise the text before it must match, at least one
    // digit must follow, and the rest must match after the digits: "in 12 ms" fits "in # ms", "in
    // ms" does not. Output shorter than the part before "#" has no digit there and fails before
    // substr could run past its end.
    auto matches = [](const std::string& got, const std::string& want) {
        const size_t hash = want.find('#');
        if (hash == std::string::npos) return got == want;
        size_t digits = hash;
        while (digits < got.size() && got[digits] >= '0' && got[digits] <= '9')
            ++digits;
        return digits > hash && got.compare(0, hash, want, 0, hash) == 0 && got.substr(digits) == want.substr(hash + 1);
    };
    for (const TCase& c : cases) {
        // The port goes in front of every case, so "/?" has to bring up the help even after other
        // options.
        std::vector<std::string> args = {"--port", Port(28)};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const TToolRun run = RunScalectl(args);
        const std::string label = c.Args[0] + " " + (c.Args.size() > 1 ? c.Args[1] : "");
        EXPECT_EQ(run.ExitCode, c.Code) << label << ": " << run.Err;
        EXPECT_TRUE(matches(run.Out, c.Out)) << label << ": out\n" << run.Out << "want\n" << c.Out;
        EXPECT_TRUE(matches(run.Err, c.Err)) << label << ": err\n" << run.Err << "want\n" << c.Err;
    }
    TBytes expected = keys;
    // Offset 18 is key 10 and offset 20 is key 11, by 2 * (k - 1). Every other key must still hold
    // its own number.
    Put(expected, 18, 500, 2);
    Put(expected, 20, 7, 2);
    EXPECT_EQ(scale->KeyTable(), expected);
    EXPECT_EQ(scale->GoodsLine(1, 1), Oem(L"Состав: молоко", 48)) << "the line went with --parts 3 only";
}
