// Ctrl-C in the middle of a goods transfer, sent as a terminal sends it (SIGINT to the Wine
// process of scalectl.exe), on one scale and on two at once (--to): the tool stops between two
// entries, so every entry on a scale is wholly new or wholly old; it exits with 13, marks each
// scale interrupted, and the command it prints finishes the job. A second Ctrl-C stops at once.
#include <gtest/gtest.h>
#include <windows.h>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include "ToolRun.h"
#include "VirtualScaleClient.h"

using namespace NVirtualScaleClient;

namespace {

constexpr int FirstCom = 36;  // and 37
constexpr unsigned EntryCount = 12;
constexpr int LineCount = 4;  // label format B50

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string Unique(const std::string& name) { return name + "-" + std::to_string(GetCurrentProcessId()); }

// Goods 1..EntryCount with four information lines; every field of `tag`'s file differs from
// the other tag's.
std::string GoodsFile(const std::string& tag) {
    std::string text = "number,kind,group,code,price,tare,shelf_life,name1,name2,info1,info2,info3,info4\r\n";
    for (unsigned n = 1; n <= EntryCount; ++n) {
        const std::string id = tag + " " + std::to_string(n);
        text += std::to_string(n) + ",0,1," + std::to_string(n + (tag == "old" ? 100 : 200)) + ",1.25,0,," + id +
                "," + id + "," + id + " a," + id + " b," + id + " c," + id + " d\r\n";
    }
    return text;
}

// The scale's records of every entry: main record and lines, as one byte string per entry.
std::map<unsigned, TBytes> Held(TVirtualScale& scale) {
    std::map<unsigned, TBytes> held;
    for (unsigned n = 1; n <= EntryCount; ++n) {
        TBytes bytes = scale.GoodsMain(int(n));
        for (int line = 1; line <= LineCount; ++line) {
            const TBytes part = scale.GoodsLine(int(n), line);
            bytes.insert(bytes.end(), part.begin(), part.end());
        }
        held[n] = bytes;
    }
    return held;
}

// The goods writes the scale completed, in order: goods number and sub-record.
std::vector<std::pair<int, int>> Writes(TVirtualScale& scale) {
    std::vector<std::pair<int, int>> writes;
    for (const TExchangeRecord& r : scale.ExchangeLog())
        if (r.Command == 5 && r.Ok()) writes.push_back({r.Goods, r.Sub});
    return writes;
}

// The writes of whole entries 1..entries in order: main record, then lines 1..4.
std::vector<std::pair<int, int>> WholeEntries(unsigned from, unsigned to) {
    std::vector<std::pair<int, int>> writes;
    for (unsigned n = from; n <= to; ++n) {
        writes.push_back({int(n), 33});
        for (int line = 1; line <= LineCount; ++line)
            writes.push_back({int(n), line});
    }
    return writes;
}

// The text after `mark` to the end of its line.
std::string After(const std::string& text, const std::string& mark) {
    const size_t at = text.find(mark);
    if (at == std::string::npos) return std::string();
    const size_t from = at + mark.size();
    return text.substr(from, text.find_first_of("\r\n", from) - from);
}

// A command line as the POSIX shell splits it (plain words and '...' with '\''), without its
// first word, the tool's name.
std::vector<std::string> PastedArgs(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (char c : line) {
        if (quoted) {
            if (c == '\'') quoted = false;
            else word += c;
        } else if (c == '\'') {
            quoted = inWord = true;
        } else if (c == ' ') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    if (!words.empty()) words.erase(words.begin());
    return words;
}

// Line-rate scales with format B50 (four lines an entry); the old file sent while instant.
std::vector<std::unique_ptr<TVirtualScale>> ScalesHoldingOld(unsigned count, const std::string& oldFile) {
    std::vector<std::unique_ptr<TVirtualScale>> scales;
    for (unsigned i = 0; i < count; ++i) {
        scales.push_back(LaunchScale(FirstCom + int(i), true));
        const std::string port = std::to_string(FirstCom + int(i));
        EXPECT_EQ(RunScalectl({"--port", port, "label", "set", "format=B50"}).ExitCode, 0);
        const TToolRun old = RunScalectl({"--port", port, "goods", "send", oldFile, "--parts", "3"});
        EXPECT_EQ(old.ExitCode, 0) << old.Err;
        scales.back()->SetInstant(false);
        scales.back()->ClearExchangeLog();
    }
    return scales;
}

std::vector<std::string> Where(unsigned scales) {
    if (scales == 1) return {"--port", std::to_string(FirstCom)};
    return {"--to", std::to_string(FirstCom) + ":1," + std::to_string(FirstCom + 1) + ":1"};
}

// Once every scale has begun its second entry.
std::function<bool()> InSecondEntry(const std::vector<std::unique_ptr<TVirtualScale>>& scales, int command) {
    return [&scales, command] {
        for (const std::unique_ptr<TVirtualScale>& scale : scales) {
            unsigned done = 0;
            for (const TExchangeRecord& r : scale->ExchangeLog())
                done += r.Command == command ? 1 : 0;
            if (done < 1 + LineCount + 1) return false;
        }
        return true;
    };
}

// The file a receive into `output` writes for scale i of count, and its partial file.
std::vector<std::string> ReceivedFiles(const std::string& output, unsigned count, unsigned i) {
    const std::string stem = output.substr(0, output.size() - 4);
    const std::string file = count == 1 ? output : stem + "-COM" + std::to_string(FirstCom + int(i)) + "-1.csv";
    return {file, file.substr(0, file.size() - 4) + ".partial.csv"};
}

}  // namespace

TEST(ScalectlInterrupt, ASendStopsBetweenEntriesOnEveryScaleAndThePrintedCommandFinishesIt) {
    const std::string oldFile = TempFile(Unique("interrupt-old") + ".csv", GoodsFile("old"));
    const std::string newFile = TempFile(Unique("interrupt-new") + ".csv", GoodsFile("new"));
    for (unsigned count : {1u, 2u}) {
        SCOPED_TRACE(std::to_string(count) + " scale(s)");
        std::vector<std::unique_ptr<TVirtualScale>> scales = ScalesHoldingOld(count, oldFile);
        std::vector<std::map<unsigned, TBytes>> old;
        for (const std::unique_ptr<TVirtualScale>& scale : scales)
            old.push_back(Held(*scale));

        std::vector<std::string> args = Where(count);
        args.insert(args.end(), {"goods", "send", newFile, "--parts", "3"});
        const TToolRun cut = RunScalectlInterrupted(args, newFile, InSecondEntry(scales, 5));
        ASSERT_TRUE(cut.Interrupted);
        EXPECT_EQ(cut.ExitCode, 13) << cut.Out << cut.Err;

        for (unsigned i = 0; i < count; ++i) {
            TVirtualScale& scale = *scales[i];
            const std::string port = std::to_string(FirstCom + int(i));
            // Whole entries only, and the send stopped early.
            const std::vector<std::pair<int, int>> writes = Writes(scale);
            const unsigned whole = unsigned(writes.size()) / (1 + LineCount);
            EXPECT_GE(whole, 1u);
            EXPECT_LT(whole, EntryCount);
            EXPECT_EQ(writes, WholeEntries(1, whole));
            const std::map<unsigned, TBytes> mid = Held(scale);
            for (unsigned n = whole + 1; n <= EntryCount; ++n)
                EXPECT_EQ(mid.at(n), old[i].at(n)) << "goods " << n;

            const std::string next = std::to_string(whole + 1);
            const std::string resume =
                count == 1 ? After(cut.Err, "finish the send with: ") : After(cut.Out, "resume COM" + port + " scale 1: ");
            EXPECT_TRUE(Has(resume, "--port " + port + " --scale 1 goods send ")) << resume;
            EXPECT_TRUE(Has(resume, "--parts 3 --from " + next)) << resume;
            if (count == 2) {
                EXPECT_TRUE(Has(cut.Out, "COM" + port + "  1      interrupted  " + std::to_string(whole))) << cut.Out;
                EXPECT_TRUE(Has(cut.Out, "interrupted (Ctrl-C): 2 of 2 scales did not finish")) << cut.Out;
            } else {
                EXPECT_TRUE(Has(cut.Err, "the send stopped between two entries, after entry " + std::to_string(whole) +
                                             " of 12 of the file; no entry was cut"))
                    << cut.Err;
            }

            // Pasted, the command sends the rest: every entry is then new, the first ones
            // exactly as the interrupted send left them.
            scale.ClearExchangeLog();
            const TToolRun rest = RunScalectl(PastedArgs(resume));
            EXPECT_EQ(rest.ExitCode, 0) << resume << "\n" << rest.Err;
            EXPECT_EQ(Writes(scale), WholeEntries(whole + 1, EntryCount));
            const std::map<unsigned, TBytes> done = Held(scale);
            for (unsigned n = 1; n <= EntryCount; ++n) {
                EXPECT_NE(done.at(n), old[i].at(n)) << "goods " << n;
                if (n <= whole) {
                    EXPECT_EQ(mid.at(n), done.at(n)) << "goods " << n;
                }
            }
        }
    }
}

TEST(ScalectlInterrupt, AReceiveKeepsTheWholeEntriesInAPartialFileAndTheRepeatWritesTheFile) {
    const std::string oldFile = TempFile(Unique("interrupt-held") + ".csv", GoodsFile("old"));
    for (unsigned count : {1u, 2u}) {
        SCOPED_TRACE(std::to_string(count) + " scale(s)");
        std::vector<std::unique_ptr<TVirtualScale>> scales = ScalesHoldingOld(count, oldFile);
        const std::string output = TempPath(Unique("interrupt-received-" + std::to_string(count)) + ".csv");
        for (unsigned i = 0; i < count; ++i)
            for (const std::string& left : ReceivedFiles(output, count, i))
                DeleteFileA(left.c_str());  // an earlier run's, had it stopped half way
        std::vector<std::string> args = Where(count);
        args.insert(args.end(), {"goods", "receive", "1", std::to_string(EntryCount), "--parts", "3", "-o", output});
        const TToolRun cut = RunScalectlInterrupted(args, output, InSecondEntry(scales, 6));
        ASSERT_TRUE(cut.Interrupted);
        EXPECT_EQ(cut.ExitCode, 13) << cut.Out << cut.Err;

        for (unsigned i = 0; i < count; ++i) {
            const std::string port = std::to_string(FirstCom + int(i));
            const std::vector<std::string> files = ReceivedFiles(output, count, i);
            const std::string& file = files[0];
            const std::string& partial = files[1];
            EXPECT_FALSE(FileExists(file)) << file;
            // The partial file: the header, then whole entries 1..k (every line of each).
            std::istringstream in(FileBytes(partial));
            std::vector<std::string> lines;
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
            ASSERT_GE(lines.size(), 2u) << partial;
            const unsigned whole = unsigned(lines.size() - 1);
            EXPECT_LT(whole, EntryCount);
            for (unsigned n = 1; n <= whole; ++n)
                EXPECT_TRUE(Has(lines[n], "old " + std::to_string(n) + " d,")) << lines[n];
            const std::string told = count == 1 ? cut.Err : cut.Out;
            EXPECT_TRUE(Has(told, partial)) << told;
            if (count == 1)
                EXPECT_TRUE(Has(cut.Err, std::to_string(whole) + " of 12 arrived whole (goods 1") &&
                            Has(cut.Err, "\nscalectl: the entries that arrived are in " + partial + ", a partial file"))
                    << cut.Err;
            else
                EXPECT_TRUE(Has(cut.Out, "COM" + port + "  1      interrupted  " + std::to_string(whole))) << cut.Out;

            const std::string repeat =
                count == 1 ? After(cut.Err, "receive them all with: ") : After(cut.Out, "repeat COM" + port + " scale 1: ");
            const TToolRun again = RunScalectl(PastedArgs(repeat));
            EXPECT_EQ(again.ExitCode, 0) << repeat << "\n" << again.Err;
            EXPECT_TRUE(Has(FileBytes(file), "old 12 d,")) << file;
            DeleteFileA(file.c_str());
            DeleteFileA(partial.c_str());
        }
    }
}

TEST(ScalectlInterrupt, ASecondCtrlCStopsAtOnceAndSaysSo) {
    // B90: twelve lines an entry, about 0.9 s of line, so the second press finds it stopping.
    std::unique_ptr<TVirtualScale> scale = LaunchScale(FirstCom);
    ASSERT_EQ(RunScalectl({"--port", std::to_string(FirstCom), "label", "set", "format=B90"}).ExitCode, 0);
    scale->ClearExchangeLog();
    const std::string newFile = TempFile(Unique("interrupt-twice") + ".csv", GoodsFile("new"));
    const TToolRun run = RunScalectlInterrupted(
        {"--port", std::to_string(FirstCom), "goods", "send", newFile, "--parts", "3"}, newFile,
        [&] { return Writes(*scale).size() >= 2; }, 2);
    ASSERT_TRUE(run.Interrupted);
    EXPECT_EQ(run.ExitCode, 13) << run.Err;
    EXPECT_TRUE(Has(run.Err, "scalectl: stopped at once (Ctrl-C twice)")) << run.Err;
    EXPECT_FALSE(Has(run.Err, "the send stopped between two entries")) << run.Err;
}
