// The command line: what each form asks for, what is refused, and the help texts.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "CommandLine.h"
#include "Words.h"

// Feeds whole command lines, split by Words, to ParseCommandLine and checks the fields of the
// parsed command, a part of the refusal message or the help topic, then looks for fixed phrases in
// what HelpText returns. The tests are tables walked by a loop and share no state, so a new form
// is a new row. In this first table a column the line says nothing about pins a default: port 1,
// scale 1, one part, FIRST and COUNT 0, no file and no assignments.
TEST(CommandLine, FormsGiveTheirCommands) {
    struct TCase {
        std::string Line;
        TAction Action;
        // Port is compared by its number alone: COM7 gives 7, while an rfc2217 address has no such
        // number and gives 0.
        int Port, Scale;
        // The goods rows sit on the ends of the range: 0 with 65536 and 65535 with 1 both end at
        // number 65535, since the last one is First + Count - 1.
        unsigned Parts, First, Count;
        std::string File;
        // Only how many items were taken is compared, so "1=5 63=0" expects 2; the keys and values
        // themselves are not looked at here.
        size_t Assignments;
    };
    // Options may stand before or after the command, with a blank or "=" before the value. A lone
    // "--" ends the options, which is what lets "-odd.csv" be read as a file name.
    const std::vector<TCase> cases = {
        {"weight", TAction::Weight, 1, 1, 1, 0, 0, "", 0},
        {"--port 21 --scale 0 weight", TAction::Weight, 21, 0, 1, 0, 0, "", 0},
        {"weight --port=255 --scale=99", TAction::Weight, 255, 99, 1, 0, 0, "", 0},
        {"keys get", TAction::KeysGet, 1, 1, 1, 0, 0, "", 0},
        {"keys set 1=5 63=0", TAction::KeysSet, 1, 1, 1, 0, 0, "", 2},
        {"keys set --file k.txt", TAction::KeysSet, 1, 1, 1, 0, 0, "k.txt", 0},
        {"label get", TAction::LabelGet, 1, 1, 1, 0, 0, "", 0},
        {"label set format=B5 department=3", TAction::LabelSet, 1, 1, 1, 0, 0, "", 2},
        {"goods receive 1 100", TAction::GoodsReceive, 1, 1, 1, 1, 100, "", 0},
        {"goods receive 0 65536 --parts 7 -o out.csv", TAction::GoodsReceive, 1, 1, 7, 0, 65536, "out.csv", 0},
        {"goods receive 65535 1", TAction::GoodsReceive, 1, 1, 1, 65535, 1, "", 0},
        {"--parts 3 goods send in.csv", TAction::GoodsSend, 1, 1, 3, 0, 0, "in.csv", 0},
        {"goods send -- -odd.csv", TAction::GoodsSend, 1, 1, 1, 0, 0, "-odd.csv", 0},
        {"--port COM7 weight", TAction::Weight, 7, 1, 1, 0, 0, "", 0},
        {"--port rfc2217://10.0.0.5:4001 weight", TAction::Weight, 0, 1, 1, 0, 0, "", 0},
    };
    for (const TCase& c : cases) {
        const TParsedCommandLine p = ParseCommandLine(Words(c.Line));
        ASSERT_TRUE(p.Ok) << c.Line << ": " << p.Error;
        EXPECT_EQ(p.Command.Action, c.Action) << c.Line;
        EXPECT_EQ(p.Command.Port.Number, c.Port) << c.Line;
        EXPECT_EQ(p.Command.Scale, c.Scale) << c.Line;
        EXPECT_EQ(p.Command.Parts, c.Parts) << c.Line;
        EXPECT_EQ(p.Command.First, c.First) << c.Line;
        EXPECT_EQ(p.Command.Count, c.Count) << c.Line;
        EXPECT_EQ(p.Command.File, c.File) << c.Line;
        EXPECT_EQ(p.Command.Assignments.size(), c.Assignments) << c.Line;
    }
    // Timeout and quiet have no column in the table above, so they get a line of their own.
    const TParsedCommandLine timed = ParseCommandLine(Words("--timeout 90 --quiet weight"));
    ASSERT_TRUE(timed.Ok);
    // value_or(0) turns a timeout that was not set into a plain mismatch with 90.
    EXPECT_EQ(timed.Command.TimeoutSeconds.value_or(0), 90u);
    EXPECT_TRUE(timed.Command.Quiet);
}

TEST(CommandLine, BadFormsAreRefusedWithAReason) {
    // Each row holds a line and a piece of the message it must give. The limit of COUNT depends on
    // FIRST: after 65535 only 65536 - 65535 = 1 number is left, hence "1..1" for a count of 2.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"frobnicate", "unknown command"},
        {"weight extra", "no arguments"},
        {"--port 0 weight", "--port must be 1..255"},
        {"--port 256 weight", "--port must be 1..255"},
        {"--port x weight", "--port must be 1..255, COMn or rfc2217://HOST:PORT, not 'x'"},
        {"--port rfc2217://10.0.0.5 weight", "--port: 'rfc2217://10.0.0.5' is not a network port's address"},
        {"--port rfc2217://10.0.0.5:4001/x weight", "is not a network port's address"},
        {"--port RFC2217://h:0 weight", "is not a network port's address"},
        {"--scale 100 weight", "--scale must be 0..99"},
        {"--timeout 0 weight", "--timeout must be"},
        {"weight --port", "needs a value"},
        {"--colour weight", "unknown option"},
        {"keys", "needs get or set"},
        {"keys set", "KEY=GOODS items or --file"},
        {"keys set 1=2 --file k.txt", "not both"},
        {"label set", "NAME=VALUE items or --file"},
        {"goods", "receive or send"},
        {"goods receive 1", "needs FIRST and COUNT"},
        {"goods receive 65536 1", "FIRST must be"},
        {"goods receive 65535 2", "COUNT must be 1..1"},
        {"goods receive 1 0", "COUNT must be"},
        {"goods receive 1 5 --parts 8", "--parts must be 1..7"},
        {"goods send", "one FILE.csv"},
        {"goods send a.csv b.csv", "one FILE.csv"},
        {"goods send a.csv --parts 4", "total weight is never sent"},
        {"goods send a.csv -o b.csv", "-o is for goods receive"},
        {"weight --parts 1", "--parts is for goods"},
        {"keys get -o x", "-o is for goods receive"},
    };
    for (const auto& [line, fragment] : cases) {
        const TParsedCommandLine p = ParseCommandLine(Words(line));
        EXPECT_FALSE(p.Ok) << line;
        EXPECT_NE(p.Error.find(fragment), std::string::npos) << line << ": " << p.Error;
    }
}

TEST(CommandLine, HelpIsAskedForInThreeWays) {
    // The second string is the topic: the words of the command joined by a blank, or empty for the
    // overview. Asking for help outranks missing arguments, so "goods receive --help" is accepted
    // without FIRST and COUNT.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"--help", ""},
        {"help", ""},
        {"help goods send", "goods send"},
        {"goods receive --help", "goods receive"},
        {"keys -h", "keys"},
        {"help weight", "weight"},
        {"/?", ""},
        {"goods send /?", "goods send"},
        {"-?", ""},
    };
    for (const auto& [line, topic] : cases) {
        const TParsedCommandLine p = ParseCommandLine(Words(line));
        ASSERT_TRUE(p.Ok) << line;
        EXPECT_EQ(p.Command.Action, TAction::Help) << line;
        EXPECT_EQ(p.Command.HelpTopic, topic) << line;
    }
}

TEST(CommandLine, EveryCommandHasItsOwnHelpAndTheOverviewListsTheExitCodes) {
    const std::string overview = HelpText("");
    // The blanks around each code are part of the search, so that a digit inside another number or
    // word does not count as the listed code.
    for (const char* code : {"  0  ", "  2  ", "  3  ", "  4  ", "  5  ", "  6  ", "  7  ", "  13 interrupted"})
        EXPECT_NE(overview.find(code), std::string::npos) << code;
    const std::vector<std::pair<std::string, std::string>> topics = {
        {"weight", "Usage: scalectl [options] weight"},
        {"keys get", "keys get reads"},
        {"keys set", "keys set reads the table"},
        {"label get", "label get reads"},
        {"label set", "label set changes"},
        {"goods receive", "Usage: scalectl [options] goods receive"},
        {"goods send", "Usage: scalectl [options] goods send"},
    };
    for (const auto& [topic, fragment] : topics) {
        // A topic that merely gave the overview back would fail here, even if the overview
        // happened to contain the phrase sought on the next line.
        EXPECT_NE(HelpText(topic), overview) << topic;
        EXPECT_NE(HelpText(topic).find(fragment), std::string::npos) << topic;
    }
}
