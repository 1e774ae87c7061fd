// goods receive -o never truncates a file that is there: without --force it is refused before
// the scale is asked, with the command that replaces it; with --force the new file is written
// aside and takes the name only when the whole receive succeeded.
#include <gtest/gtest.h>
#include <windows.h>
#include <memory>
#include <string>
#include <vector>
#include "ToolRun.h"
#include "VirtualScaleClient.h"

using namespace NVirtualScaleClient;

namespace {

// Checks what goods receive does to the file named by -o, and that its Excel form in code page
// 1251 can be sent back. The first test runs one command three ways: refused because the file
// exists, forced but broken by a fault, and forced to success; the file must stay byte for byte
// the same until the last. The second sends an entry, receives it into a file, clears the scale,
// and sends that file again. Both use the same port, each with a scale that lives only as long as
// its test.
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
    // Both counters are added so that an exchange which was begun and then failed would show as
    // well.
    EXPECT_EQ(scale->Stats().Completed + scale->Stats().Aborted, 0u) << "the scale was asked";

    std::vector<std::string> forced = receive;
    forced.push_back("--force");
    // Set for the second and not the first, so that the receive has already started when it breaks
    // off.
    scale->Command("fault add next 2 silence data");
    const TToolRun failed = RunScalectl(forced);
    EXPECT_EQ(failed.ExitCode, 5) << failed.Err;
    EXPECT_EQ(FileBytes(file), edited) << "a receive that failed replaced the file";
    EXPECT_FALSE(FileExists(file + ".part"));

    // The same command now succeeds with no reset in between: the fault was used up by the failed
    // run.
    const TToolRun replaced = RunScalectl(forced);
    EXPECT_EQ(replaced.ExitCode, 0) << replaced.Err;
    EXPECT_FALSE(Has(FileBytes(file), "EDITED"));
    // Entry 3 is the last one asked for, so its row shows that the new file goes to the end of the
    // range.
    EXPECT_TRUE(Has(FileBytes(file), "\r\n3,")) << FileBytes(file);

    // --force is for a receive's output only.
    const TToolRun misplaced = RunScalectl({"--port", std::to_string(Com), "weight", "--force"});
    EXPECT_EQ(misplaced.ExitCode, 2) << misplaced.Err;
}

TEST(ScalectlOutput, ExcelInCodePage1251IsWhatOldExcelReadsAndSendTakesBack) {
    TLaunchOptions options;
    options.ComPort = Com;
    options.Instant = true;
    auto scale = std::make_unique<TVirtualScale>(options);
    const std::string goods = TempFile("cyrillic goods.csv",
                                       "number,kind,group,code,price,tare,shelf_life,name1,name2\r\n"
                                       "1,0,1,1001,1190.50,0,10,Сыр российский,Ёлки\r\n");
    ASSERT_EQ(RunScalectl({"--port", std::to_string(Com), "goods", "send", goods}).ExitCode, 0);
    const std::string file = TempPath("old excel.csv");
    // This receive has no --force, so a file left by an earlier run would make it fail with exit
    // code 7.
    DeleteFileA(file.c_str());
    const TToolRun received = RunScalectl(
        {"--port", std::to_string(Com), "goods", "receive", "1", "1", "--excel", "--encoding", "cp1251", "-o", file});
    ASSERT_EQ(received.ExitCode, 0) << received.Err;
    const std::string bytes = FileBytes(file);
    EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF") << "a byte-order mark, which old Excel shows as text";
    EXPECT_EQ(bytes.substr(0, 6), "\xCD\xEE\xEC\xE5\xF0;") << bytes;  // "Номер;" in code page 1251
    EXPECT_TRUE(Has(bytes, "1190,50;")) << bytes;
    EXPECT_TRUE(Has(bytes, "\xD1\xfb\xf0 \xf0\xee\xf1\xf1\xe8\xe9\xf1\xea\xe8\xe9;\xA8\xeb\xea\xe8")) << bytes;

    // Without this the last receive could print the entry from the first send, even if the
    // received file had brought nothing back.
    scale->ClearGoods();
    const TToolRun sent = RunScalectl({"--port", std::to_string(Com), "goods", "send", file});
    EXPECT_EQ(sent.ExitCode, 0) << sent.Err;
    const TToolRun again = RunScalectl({"--port", std::to_string(Com), "goods", "receive", "1", "1"});
    EXPECT_TRUE(Has(again.Out, "1,0,1,1001,1190.50,0,10,Сыр российский,Ёлки")) << again.Out;
}
