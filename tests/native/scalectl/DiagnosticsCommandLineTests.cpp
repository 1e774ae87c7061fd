// The command line of the diagnostics: ports, scan and its range (1..32 unless given), --trace
// on every command, goods send --from, the help topics, and what is refused.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "CommandLine.h"
#include "Texts.h"
#include "Words.h"

// Parses command lines through Words and ParseCommandLine and compares the fields or a part of the
// refusal, then searches the texts from HelpText, Say and Entries for fixed phrases. The tests
// share no state. In the first table a column the line does not mention must keep its default, so
// even weight expects the scan range 1 to 32. From 0 means that --from was not given, which cannot
// be confused with a real value because the option refuses 0.
TEST(DiagnosticsCommandLine, FormsGiveTheirCommands) {
    struct TCase {
        std::string Line;
        TAction Action;
        unsigned ScanFirst, ScanLast, From;
        std::string Trace;
    };
    // Both ends of the range belong to it, so 7-7 is one scale and 0-99 the widest range. The "-"
    // after --trace is taken as its value, not as an option.
    const std::vector<TCase> cases = {
        {"ports", TAction::Ports, 1, 32, 0, ""},
        {"scan", TAction::Scan, 1, 32, 0, ""},
        {"--port 3 scan --scales 5-9", TAction::Scan, 5, 9, 0, ""},
        {"scan --scales=0-99", TAction::Scan, 0, 99, 0, ""},
        {"scan --scales 7-7 --trace -", TAction::Scan, 7, 7, 0, "-"},
        {"--trace t.txt weight", TAction::Weight, 1, 32, 0, "t.txt"},
        {"keys get --trace=t.txt", TAction::KeysGet, 1, 32, 0, "t.txt"},
        {"goods send g.csv --from 13", TAction::GoodsSend, 1, 32, 13, ""},
    };
    for (const TCase& c : cases) {
        // Adds the line to each failure reported in this round, so the checks below need not print
        // it.
        SCOPED_TRACE(c.Line);
        const TParsedCommandLine parsed = ParseCommandLine(Words(c.Line));
        ASSERT_TRUE(parsed.Ok) << parsed.Error;
        EXPECT_EQ(parsed.Command.Action, c.Action);
        EXPECT_EQ(parsed.Command.ScanFirst, c.ScanFirst);
        EXPECT_EQ(parsed.Command.ScanLast, c.ScanLast);
        EXPECT_EQ(parsed.Command.From, c.From);
        EXPECT_EQ(parsed.Command.TracePath, c.Trace);
    }
}

TEST(DiagnosticsCommandLine, BadFormsAreRefusedWithAReason) {
    struct TCase {
        std::string Line, Fragment;
    };
    // The range needs two numbers, the first not above the second and neither above 99; a single 7
    // is refused and has to be written 7-7.
    const std::vector<TCase> cases = {
        {"scan --scales 9-5", "--scales must be A-B"},
        {"scan --scales 1-100", "--scales must be A-B"},
        {"scan --scales 7", "--scales must be A-B"},
        {"weight --scales 1-3", "--scales is for scan"},
        {"goods receive 1 5 --from 3", "--from is for goods send"},
        {"goods send g.csv --from 0", "--from must be a goods number 1..999"},
        {"ports COM1", "ports takes no arguments"},
        {"scan 7", "scan takes no arguments"},
        {"weight --trace", "option --trace needs a value"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Line);
        const TParsedCommandLine parsed = ParseCommandLine(Words(c.Line));
        EXPECT_FALSE(parsed.Ok);
        EXPECT_NE(parsed.Error.find(c.Fragment), std::string::npos) << parsed.Error;
    }
}

TEST(DiagnosticsCommandLine, HelpDescribesTheDiagnosticsAndEveryCause) {
    const std::string overview = HelpText("");
    for (const char* part : {"ports", "scan [--scales A-B]", "--trace FILE", "--from NUMBER", "help causes",
                             "8  the port is held by another program", "11 the port vanished"})
        EXPECT_NE(overview.find(part), std::string::npos) << part;
    EXPECT_NE(HelpText("ports").find("Usage: scalectl ports"), std::string::npos);
    EXPECT_NE(HelpText("goods send").find("--from NUMBER"), std::string::npos);
    EXPECT_NE(HelpText("goods receive").find("checks that it can create FILE.csv"), std::string::npos);
    EXPECT_NE(HelpText("scan").find("default 1-32"), std::string::npos);
    // The numbers in square brackets are the exit codes: the [8] sought here belongs to the 8 in
    // the overview above.
    const std::string causes = HelpText("causes");
    for (const char* part : {"did not answer its address [5]", "[9]", "cut after N of M bytes [10]", "vanished",
                             "another program holds it [8]", "no such port [4]", "framing errors"})
        EXPECT_NE(causes.find(part), std::string::npos) << part;
}

TEST(DiagnosticsTexts, PlaceholdersTakeTheirArgumentsInOrder) {
    // Only the first 58 characters are compared, up to the blank after "bytes:", so the advice
    // that follows can be reworded. Swapped arguments would show as "61 of 23".
    EXPECT_EQ(Say(TText::CutRecord, {"scale 1 on COM2", "23", "61"}).substr(0, 58),
              "scale 1 on COM2: the record was cut after 23 of 61 bytes: ");
    EXPECT_EQ(Say(TText::OpenBusy, {"COM4"}).substr(0, 47), "COM4 could not be opened: another program holds");
    // One entry takes the singular, hence a check on either side of that case.
    EXPECT_EQ(Entries(1), "1 entry");
    EXPECT_EQ(Entries(87), "87 entries");
}
