// Refusals that have a fix print it once, as a command to paste: a send of information lines to
// a scale whose label format has none (a new scale holds the empty format).
#include <gtest/gtest.h>
#include <windows.h>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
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

// Two scalectl commands on one port at once: under Wine both would open it and share its bytes,
// and each would blame the line. The component claims the port while it is open, so the second
// is told at once that the port is held (exit code 8) and touches nothing, and ports lists it
// held; the first completes.
// A holder that is killed leaves no claim behind.
TEST(ScalectlRefusalFix, ASecondCommandOnAPortInUseIsTakenExit8AndTheFirstCompletes) {
    constexpr int com = 38;
    auto scale = LaunchScale(com, false);  // line rate: 120 entries take about 10 s
    std::string text = "number,kind,group,code,price,tare,shelf_life,name1,name2\r\n";
    for (int n = 1; n <= 120; ++n)
        text += std::to_string(n) + ",0,1," + std::to_string(5000 + n) + ",1.00,0,,X,x\r\n";
    const std::string file = TempFile("two-at-once.csv", text);
    const std::vector<std::string> send = {"--port", std::to_string(com), "goods", "send", file};

    TToolRun first;
    std::thread firstRun([&] { first = RunScalectl(send, 120000); });
    // The second starts once the first is on the line.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (scale->GoodsWrittenCount() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const TToolRun second = RunScalectl({"--port", std::to_string(com), "weight"});
    const TToolRun ports = RunScalectl({"ports"});  // lists it held, without opening it
    const uint64_t writtenWhenRefused = scale->GoodsWrittenCount();
    firstRun.join();

    EXPECT_EQ(second.ExitCode, 8) << second.Err;
    EXPECT_TRUE(Has(second.Err, "COM38 could not be opened: another program holds it")) << second.Err;
    EXPECT_LT(writtenWhenRefused, 120u) << "the second ran while the first was still sending";
    const size_t row = ports.Out.find("\nCOM38 ");
    ASSERT_NE(row, std::string::npos) << ports.Out;
    EXPECT_TRUE(Has(ports.Out.substr(row, ports.Out.find('\n', row + 1) - row), "held by another program")) << ports.Out;
    EXPECT_EQ(first.ExitCode, 0) << first.Err;
    EXPECT_TRUE(Has(first.Out + first.Err, "sent 120 goods entries")) << first.Err;
    EXPECT_EQ(scale->GoodsWrittenCount(), 120u);
    EXPECT_EQ(scale->Command("get second-openers"), "0") << "the second never opened the device";
    EXPECT_EQ(scale->Stats().Aborted, 0u);

    // A holder killed in the middle of its send: its claim dies with it.
    scale->ClearGoods();
    const TToolRun killed = RunScalectl(send, 5000);
    EXPECT_EQ(killed.ExitCode, -1) << "still sending when it was killed";
    EXPECT_GT(scale->GoodsWrittenCount(), 0u) << "it held the port when it was killed";
    EXPECT_LT(scale->GoodsWrittenCount(), 120u);
    const TToolRun after = RunScalectl({"--port", std::to_string(com), "weight"});
    EXPECT_EQ(after.ExitCode, 0) << after.Err;
}
