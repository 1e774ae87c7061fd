// goods receive -o never truncates a file that is there: without --force it is refused before
// the scale is asked, with the command that replaces it; with --force the new file is written
// aside and takes the name only when the whole receive succeeded.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "ToolRun.h"
#include "VirtualScaleClient.h"

using namespace NVirtualScaleClient;

namespace {

constexpr int Com = 47;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(ScalectlOutput, AnExistingFileIsKeptUnlessForceAndThenReplacedOnlyByAWholeReceive) {
    TLaunchOptions options;
    options.ComPort = Com;
    options.Instant = true;
    auto scale = std::make_unique<TVirtualScale>(options);
    const std::string edited = "number,kind,group,code,price,tare,shelf_life,name1,name2\r\n1,0,1,1,9.99,0,,EDITED,x\r\n";
    const std::string file = TempFile("edited prices.csv", edited);
    const std::vector<std::string> receive = {"--port", std::to_string(Com), "goods", "receive", "1", "3", "-o", file};

    const TToolRun refused = RunScalectl(receive);
    EXPECT_EQ(refused.ExitCode, 7) << refused.Err;
    EXPECT_EQ(FileBytes(file), edited);
    EXPECT_TRUE(Has(refused.Err, "already exists")) << refused.Err;
    EXPECT_TRUE(Has(refused.Err, "goods receive 1 3 -o '" + file + "' --force")) << refused.Err;
    EXPECT_EQ(scale->Stats().Completed + scale->Stats().Aborted, 0u) << "the scale was asked";

    std::vector<std::string> forced = receive;
    forced.push_back("--force");
    scale->Command("fault add next 2 silence data");
    const TToolRun failed = RunScalectl(forced);
    EXPECT_EQ(failed.ExitCode, 5) << failed.Err;
    EXPECT_EQ(FileBytes(file), edited) << "a receive that failed replaced the file";
    EXPECT_FALSE(FileExists(file + ".part"));

    const TToolRun replaced = RunScalectl(forced);
    EXPECT_EQ(replaced.ExitCode, 0) << replaced.Err;
    EXPECT_FALSE(Has(FileBytes(file), "EDITED"));
    EXPECT_TRUE(Has(FileBytes(file), "\r\n3,")) << FileBytes(file);

    // --force is for a receive's output only.
    const TToolRun misplaced = RunScalectl({"--port", std::to_string(Com), "weight", "--force"});
    EXPECT_EQ(misplaced.ExitCode, 2) << misplaced.Err;
}
