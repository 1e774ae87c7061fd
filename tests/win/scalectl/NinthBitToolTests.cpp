// An adapter that ignores mark/space parity: scan finds the scale by itself and says how the
// ninth bit is made; --parity forces either way (mark/space then leaves the scale deaf).
#include <gtest/gtest.h>
#include "ToolRun.h"

namespace {

constexpr int Com = 39;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(NinthBitTool, ScanOnAnAdapterWithoutMarkSpaceFindsTheScaleAndSaysHow_ParityForcesEitherWay) {
    NVirtualScaleClient::TLaunchOptions options;
    options.ComPort = Com;
    options.Instant = true;
    options.ExtraArgs = {"--adapter", "ignores-mark-space"};
    NVirtualScaleClient::TVirtualScale scale(options);
    scale.SetWeight(777);
    const std::string port = std::to_string(Com);

    const TToolRun scan = RunScalectl({"scan", "--port", port, "--scales", "1-2"});
    EXPECT_EQ(scan.ExitCode, 0) << scan.Err;
    EXPECT_TRUE(Has(scan.Out, "scale 1: weight 777")) << scan.Out;
    EXPECT_TRUE(Has(scan.Err, "ninth bit on COM" + port + ": even/odd parity per byte (the scale was deaf with mark/space)"))
        << scan.Err;

    const TToolRun emulated = RunScalectl({"weight", "--port", port, "--parity", "emulated"});
    EXPECT_EQ(emulated.ExitCode, 0) << emulated.Err;
    EXPECT_EQ(emulated.Out, "777\n");
    const TToolRun markSpace = RunScalectl({"weight", "--port", port, "--parity", "mark-space"});
    EXPECT_NE(markSpace.ExitCode, 0);
    EXPECT_TRUE(Has(markSpace.Err, "did not answer")) << markSpace.Err;
    const TToolRun wrong = RunScalectl({"weight", "--port", port, "--parity", "odd"});
    EXPECT_EQ(wrong.ExitCode, 2);
    EXPECT_TRUE(Has(wrong.Err, "--parity must be auto, mark-space or emulated, not 'odd'")) << wrong.Err;
}
