// What scalectl says when a goods send stops, against the virtual scale: an entry the scale took
// nothing of counts as not sent, in the single-scale report and in the several-scales table
// alike; a slow scale that keeps within the line's rule for each exchange is waited for as long
// as its exchanges keep ending; and a transfer the tool gives up on says where it stopped and
// resumes from there.
#include <gtest/gtest.h>
#include <windows.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include "ToolRun.h"
#include "VirtualScaleClient.h"

using namespace NVirtualScaleClient;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string LineWith(const std::string& text, const std::string& part) {
    for (const std::string& line : Lines(text))
        if (Has(line, part)) return line;
    return std::string();
}

// The cells of the summary table's row of a port and scale.
std::vector<std::string> RowOf(const std::string& out, const std::string& port, const std::string& scale) {
    for (const std::string& line : Lines(out)) {
        std::vector<std::string> cells;
        std::istringstream in(line);
        for (std::string cell; in >> cell;)
            cells.push_back(cell);
        if (cells.size() >= 6 && cells[0] == port && cells[1] == scale) return cells;
    }
    return {};
}

// Goods 1..count, their names tagged.
std::string GoodsFile(unsigned count, const std::string& tag) {
    std::string text = "number,kind,group,code,price,tare,shelf_life,name1,name2\r\n";
    for (unsigned n = 1; n <= count; ++n)
        text += std::to_string(n) + ",0,1," + std::to_string(1000 + n) + ",1.00,0,," + tag + std::to_string(n) + ",x\r\n";
    return text;
}

// The name the scale holds for goods n.
std::string NameOn(TVirtualScale& scale, unsigned n) {
    const TBytes main = scale.GoodsMain(int(n));
    if (main.size() != 61) return std::string();
    std::string name(main.begin() + 13, main.begin() + 37);
    return name.substr(0, name.find_first_of(std::string(" \0", 2)));
}

// The number after "--from " in a printed command line (0 when none).
unsigned FromOf(const std::string& line) {
    const size_t at = line.find("--from ");
    return at == std::string::npos ? 0 : unsigned(std::stoul(line.substr(at + 7)));
}

}  // namespace

TEST(ScalectlStopReport, AnEntryTheScaleTookNothingOfIsNotSent_InTheReportAndTheTableAlike) {
    constexpr int com = 64;
    auto scale = LaunchScale(com, true);
    const std::string file = TempFile("stop-5.csv", GoodsFile(5, "N"));
    struct TCase {
        const char* Label;
        std::string Scale;  // the number asked for (the scale answers to 1)
        std::string Fault;  // armed before each run
        bool Cut;           // whether entry 3 (1 for the wrong number) may be on the scale in part
        std::vector<std::string> Says;
    } cases[] = {
        {"a wrong scale number", "7", "", false,
         {"no entry of this send reached the scale whole", "5 entries were not sent (goods 1..5)",
          "the scale took nothing of this send and holds what it held"}},
        {"silent at the goods header of entry 3", "1", "fault add next 3 silence header-ack", false,
         {"2 entries reached the scale whole (goods 1, 2)", "3 entries were not sent (goods 3..5)",
          "the scale now holds a mix of new and old entries"}},
        {"silent after entry 3's record", "1", "fault add next 3 silence end", true,
         {"2 entries reached the scale whole (goods 1, 2)", "entry 3 (goods 3) was cut",
          "2 entries were not sent (goods 4, 5)", "the scale now holds a mix of new and old entries"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        const unsigned stopped = c.Scale == "1" ? 3 : 1;
        const std::string whole = std::to_string(stopped - 1), cut = c.Cut ? "1" : "0";
        const std::string notSent = std::to_string(5 - (stopped - 1) - (c.Cut ? 1 : 0));
        // One scale, then the same scale as one of several: the same words, and the table's counts.
        for (const bool several : {false, true}) {
            if (!c.Fault.empty()) scale->Command(c.Fault);
            const TToolRun run =
                several ? RunScalectl({"--to", std::to_string(com) + ":" + c.Scale, "goods", "send", file})
                        : RunScalectl({"--port", std::to_string(com), "--scale", c.Scale, "goods", "send", file});
            EXPECT_EQ(run.ExitCode, several ? 12 : 5) << run.Err;
            for (const std::string& part : c.Says)
                EXPECT_TRUE(Has(run.Err, part)) << part << "\n" << run.Err;
            EXPECT_EQ(Has(run.Err, "was cut"), c.Cut) << run.Err;
            EXPECT_EQ(Has(run.Err, "mix of new and old"), stopped > 1 || c.Cut) << run.Err;
            EXPECT_EQ(FromOf(LineWith(several ? run.Out : run.Err, "resume")), stopped) << run.Out << run.Err;
            if (!several) continue;
            const std::vector<std::string> row = RowOf(run.Out, "COM" + std::to_string(com), c.Scale);
            ASSERT_GE(row.size(), 6u) << run.Out;
            EXPECT_EQ(std::vector<std::string>(row.begin() + 2, row.begin() + 6),
                      (std::vector<std::string>{"failed", whole, cut, notSent}))
                << run.Out;
        }
    }
}

// A scale that answers every exchange 700 ms late (350 ms before two of its bytes, well inside
// the line's 800 ms for each byte): a transfer that takes longer than --timeout as a whole still
// ends, since the limit counts from the end of the last exchange.
TEST(ScalectlStopReport, ASlowScaleWithinTheLinesRuleTakesAsLongAsItsExchangesKeepEnding) {
    constexpr int com = 65;
    auto scale = LaunchScale(com, true);
    scale->Command("fault add every 1 1 delay cmd-ack 350");
    scale->Command("fault add every 1 2 delay end 350");
    const std::string file = TempFile("slow-6.csv", GoodsFile(6, "S"));
    const TToolRun one = RunScalectl({"--port", std::to_string(com), "--timeout", "2", "goods", "send", file});
    EXPECT_EQ(one.ExitCode, 0) << one.Err;
    EXPECT_TRUE(Has(one.Out, "sent 6 goods entries")) << one.Out << one.Err;
    const TToolRun several = RunScalectl({"--to", std::to_string(com) + ":1", "--timeout", "2", "goods", "send", file});
    EXPECT_EQ(several.ExitCode, 0) << several.Out << several.Err;
    EXPECT_TRUE(Has(several.Out, "scales done: 1 of 1")) << several.Out;
    for (unsigned n = 1; n <= 6; ++n)
        EXPECT_EQ(NameOn(*scale, n), "S" + std::to_string(n));
}

// One exchange (entry 5's) takes about 2.2 s, four of its bytes each 550 ms late (inside the
// line's 800 ms): longer than --timeout 1 allows between two exchanges. The tool gives up, closes the port, and says how far the send
// got; the printed command resumes it from there, and the scale ends up holding the new file.
TEST(ScalectlStopReport, ASendTheToolGivesUpOnSaysWhereItStoppedAndResumesThere) {
    constexpr int com = 66;
    auto scale = LaunchScale(com, true);
    ASSERT_EQ(RunScalectl({"--port", std::to_string(com), "goods", "send", TempFile("old-8.csv", GoodsFile(8, "O"))})
                  .ExitCode,
              0);
    const std::string file = TempFile("new-8.csv", GoodsFile(8, "N"));
    for (const bool several : {false, true}) {
        SCOPED_TRACE(several ? "several scales" : "one scale");
        for (const char* step : {"addr-ack", "cmd-ack", "header-ack", "end"})
            scale->Command(std::string("fault add next 5 delay ") + step + " 550");
        const std::vector<std::string> where =
            several ? std::vector<std::string>{"--to", std::to_string(com) + ":1"}
                    : std::vector<std::string>{"--port", std::to_string(com)};
        std::vector<std::string> args = where;
        args.insert(args.end(), {"--timeout", "1", "goods", "send", file});
        const TToolRun run = RunScalectl(args);
        EXPECT_EQ(run.ExitCode, several ? 12 : 5) << run.Out << run.Err;
        EXPECT_TRUE(Has(run.Err, "no exchange of the transfer ended within 1 s")) << run.Err;
        // Entry 5 ended while the port was closing, or did not begin: either way the report
        // and the scale agree, and nothing is called cut.
        const unsigned from = FromOf(LineWith(several ? run.Out : run.Err, "resume"));
        EXPECT_TRUE(from == 5 || from == 6) << run.Out << run.Err;
        EXPECT_TRUE(Has(run.Err, "the send stopped at entry " + std::to_string(from) + " of 8")) << run.Err;
        EXPECT_TRUE(Has(run.Err, std::to_string(from - 1) + " entries reached the scale whole")) << run.Err;
        EXPECT_FALSE(Has(run.Err, "was cut")) << run.Err;
        for (unsigned n = 1; n <= 8; ++n)
            EXPECT_EQ(NameOn(*scale, n), (n < from ? "N" : "O") + std::to_string(n)) << "goods " << n;
        if (several) {
            const std::vector<std::string> row = RowOf(run.Out, "COM" + std::to_string(com), "1");
            ASSERT_GE(row.size(), 6u) << run.Out;
            EXPECT_EQ(std::vector<std::string>(row.begin() + 2, row.begin() + 6),
                      (std::vector<std::string>{"failed", std::to_string(from - 1), "0", std::to_string(9 - from)}))
                << run.Out;
        }

        std::vector<std::string> resume = where;
        if (several) resume = {"--port", std::to_string(com), "--scale", "1"};
        resume.insert(resume.end(), {"goods", "send", file, "--from", std::to_string(from)});
        const TToolRun resumed = RunScalectl(resume);
        EXPECT_EQ(resumed.ExitCode, 0) << resumed.Err;
        for (unsigned n = 1; n <= 8; ++n)
            EXPECT_EQ(NameOn(*scale, n), "N" + std::to_string(n)) << "goods " << n;
        // The old file again, for the next round.
        ASSERT_EQ(RunScalectl({"--port", std::to_string(com), "goods", "send", TempPath("old-8.csv")}).ExitCode, 0);
    }
}
