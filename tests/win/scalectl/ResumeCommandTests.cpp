// The command a stopped send prints to resume it, quoted as the user pastes it: for the POSIX
// shell (the form scalectl prints under Wine, where it is run from a Linux shell) and, chosen by
// SCALECTL_SHELL=cmd, for cmd.exe; every line of the report carries the tool's name once.
#include <gtest/gtest.h>
#include <windows.h>
#include <memory>
#include <string>
#include <vector>
#include "ToolRun.h"
#include "VirtualScaleClient.h"

using namespace NVirtualScaleClient;

namespace {

constexpr int Com = 46;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string GoodsFile(unsigned count) {
    std::string text = "number,kind,group,code,price,tare,shelf_life,name1,name2\r\n";
    for (unsigned n = 1; n <= count; ++n)
        text += std::to_string(n) + ",0,1," + std::to_string(1000 + n) + ",1.25,0,,X " + std::to_string(n) + ",x\r\n";
    return text;
}

// The text after "resume with: " up to the end of its line.
std::string ResumeLine(const std::string& err) {
    const std::string mark = "resume with: ";
    const size_t at = err.find(mark);
    if (at == std::string::npos) return std::string();
    const size_t from = at + mark.size();
    const size_t end = err.find_first_of("\r\n", from);
    return err.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

}  // namespace

TEST(ScalectlResume, TheResumeCommandOfAFileNameWithBlanksAndQuotesIsQuotedForSh) {
    TLaunchOptions options;
    options.ComPort = Com;
    options.Instant = true;
    auto scale = std::make_unique<TVirtualScale>(options);
    const std::string file = TempFile("goods O'Brien & Co 100%.csv", GoodsFile(20));
    scale->Command("fault add next 5 silence end");
    const TToolRun cut = RunScalectl({"--port", std::to_string(Com), "goods", "send", file, "--parts", "1"});
    ASSERT_EQ(cut.ExitCode, 5) << cut.Err;
    EXPECT_FALSE(Has(cut.Err, "scalectl: scalectl:")) << cut.Err;
    EXPECT_TRUE(Has(cut.Err, "\nscalectl: the send stopped at entry 5 of 20")) << cut.Err;

    // In single quotes, a quote is '\'' (the native ShellQuote tests read such forms back through
    // /bin/sh).
    std::string quoted = "'";
    for (char c : file)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    EXPECT_EQ(ResumeLine(cut.Err),
              "scalectl --port " + std::to_string(Com) + " --scale 1 goods send " + quoted + " --from 5")
        << cut.Err;

    // The pasted command finishes the send.
    const TToolRun resumed = RunScalectl({"--port", std::to_string(Com), "--scale", "1", "goods", "send", file, "--from", "5"});
    EXPECT_EQ(resumed.ExitCode, 0) << resumed.Err;
}

TEST(ScalectlResume, SCALECTL_SHELL_cmdPrintsTheCmdForm) {
    TLaunchOptions options;
    options.ComPort = Com;
    options.Instant = true;
    auto scale = std::make_unique<TVirtualScale>(options);
    const std::string file = TempFile("goods 100%.csv", GoodsFile(10));
    scale->Command("fault add next 3 silence end");
    SetEnvironmentVariableA("SCALECTL_SHELL", "cmd");
    const TToolRun cut = RunScalectl({"--port", std::to_string(Com), "goods", "send", file, "--parts", "1"});
    SetEnvironmentVariableA("SCALECTL_SHELL", nullptr);
    ASSERT_EQ(cut.ExitCode, 5) << cut.Err;
    // Inside double quotes cmd.exe still expands %NAME%: the percent steps out as ^%.
    std::string quoted = "\"" + file + "\"";
    quoted.replace(quoted.find('%'), 1, "\"^%\"");
    EXPECT_EQ(ResumeLine(cut.Err), "scalectl --port " + std::to_string(Com) + " --scale 1 goods send " + quoted +
                                       " --from 3")
        << cut.Err;
}
