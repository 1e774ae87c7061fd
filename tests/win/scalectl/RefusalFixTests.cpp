// Refusals that have a fix print it once, as a command to paste: a send of information lines to
// a scale whose label format has none (a new scale holds the empty format).
#include <gtest/gtest.h>
#include <windows.h>
#include <memory>
#include <string>
#include <vector>
#include "ToolRun.h"
#include "VirtualScaleClient.h"

using namespace NVirtualScaleClient;

namespace {

constexpr int Com = 48;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

size_t Lines(const std::string& text) {
    size_t n = 0;
    for (char c : text)
        n += c == '\n' ? 1 : 0;
    return n;
}

// 10 entries with two information lines each.
std::string FileWithLines() {
    std::string text = "number,kind,group,code,price,tare,shelf_life,name1,name2,info1,info2\r\n";
    for (int n = 1; n <= 10; ++n)
        text += std::to_string(n) + ",0,1," + std::to_string(1000 + n) + ",1.00,0,,X,x,line one,line two\r\n";
    return text;
}

}  // namespace

TEST(ScalectlRefusalFix, ANewScaleWithoutALabelFormatRefusesTheLinesOnceWithTheFix) {
    TLaunchOptions options;
    options.ComPort = Com;
    options.Instant = true;
    auto scale = std::make_unique<TVirtualScale>(options);
    const std::string file = TempFile("lines10.csv", FileWithLines());
    const TToolRun refused = RunScalectl({"--port", std::to_string(Com), "goods", "send", file, "--parts", "3"});
    EXPECT_EQ(refused.ExitCode, 6) << refused.Err;
    EXPECT_LE(Lines(refused.Err), 4u) << refused.Err;
    EXPECT_TRUE(Has(refused.Err, "scalectl --port " + std::to_string(Com) + " --scale 1 label set format=B40"))
        << refused.Err;
    EXPECT_TRUE(Has(refused.Err, "10 goods entries")) << refused.Err;
    EXPECT_EQ(scale->GoodsWrittenCount(), 0u);

    // The fix it prints works: the format, then the same send.
    ASSERT_EQ(RunScalectl({"--port", std::to_string(Com), "label", "set", "format=B40"}).ExitCode, 0);
    const TToolRun sent = RunScalectl({"--port", std::to_string(Com), "goods", "send", file, "--parts", "3"});
    EXPECT_EQ(sent.ExitCode, 0) << sent.Err;
}

TEST(ScalectlRefusalFix, AFormatWithTooFewLinesNamesTheRowsAndAFormatThatHoldsThem) {
    TLaunchOptions options;
    options.ComPort = Com;
    options.Instant = true;
    auto scale = std::make_unique<TVirtualScale>(options);
    ASSERT_EQ(RunScalectl({"--port", std::to_string(Com), "label", "set", "format=A50"}).ExitCode, 0);  // 2 lines
    std::string text = "number,kind,group,code,price,tare,shelf_life,name1,name2,info1,info2,info3,info4,info5\r\n"
                       "1,0,1,1001,1.00,0,,X,x,a,b,c,,e\r\n";
    const std::string file = TempFile("lines5.csv", text);
    const TToolRun refused = RunScalectl({"--port", std::to_string(Com), "goods", "send", file, "--parts", "3"});
    EXPECT_EQ(refused.ExitCode, 6) << refused.Err;
    EXPECT_TRUE(Has(refused.Err, "info3")) << refused.Err;
    EXPECT_TRUE(Has(refused.Err, "label set format=B60")) << refused.Err;  // 6 lines hold info5
}

// Under Wine a second program could open a COM port that one holds, and the two would share its
// bytes; the virtual scale with --exclusive refuses it as Windows does, and scalectl then says
// the port is taken (exit code 8) instead of blaming the line.
TEST(ScalectlRefusalFix, APortAnotherProgramHoldsIsTakenExit8) {
    constexpr int com = 49;
    TLaunchOptions options;
    options.ComPort = com;
    options.Instant = true;
    options.ExtraArgs = {"--exclusive"};
    auto scale = std::make_unique<TVirtualScale>(options);
    const std::string name = "\\\\.\\COM" + std::to_string(com);
    HANDLE held = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE) << GetLastError();
    scale->Ping();  // the scale has seen the open before it answers
    const TToolRun busy = RunScalectl({"--port", std::to_string(com), "weight"});
    EXPECT_EQ(busy.ExitCode, 8) << busy.Err;
    EXPECT_TRUE(Has(busy.Err, "another program holds it")) << busy.Err;
    CloseHandle(held);
    scale->Ping();  // and the close
    const TToolRun free = RunScalectl({"--port", std::to_string(com), "weight"});
    EXPECT_EQ(free.ExitCode, 0) << free.Err;
}
