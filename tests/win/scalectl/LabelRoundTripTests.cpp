// label get followed by label set of what it printed leaves the scale as it was, for every label
// format the component can send, the empty format (both bytes 0) among them.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "ToolRun.h"
#include "VirtualScaleClient.h"

using namespace NVirtualScaleClient;

TEST(ScalectlLabel, LabelGetThenLabelSet_LeavesEveryFormatAndTheParametersAsTheyWere) {
    TLaunchOptions options;
    options.ComPort = 31;
    options.ScaleNumber = 1;
    options.Instant = true;
    TVirtualScale scale(options);

    std::vector<TBytes> formats = {{0, 0}, {3, 0}};  // the empty format, D0
    for (uint8_t tens = 4; tens <= 9; ++tens)
        formats.push_back({0, uint8_t(tens * 10)});
    for (uint8_t letter = 1; letter <= 2; ++letter)
        for (uint8_t tens = 3; tens <= 9; ++tens)
            formats.push_back({letter, uint8_t(tens * 10)});
    ASSERT_EQ(formats.size(), 22u);

    TBytes params(106, 0);
    params[0] = 5;
    params[4] = 1;
    for (size_t i = 0; i < 6; ++i)
        params[10 + i] = uint8_t("Sklad1"[i]);
    const TBytes otherParams(106, 0);

    for (const TBytes& format : formats) {
        const std::string label = std::to_string(format[0]) + "," + std::to_string(format[1]);
        scale.SetLabelFormat(format);
        scale.SetLabelParams(params);
        const TToolRun get = RunScalectl({"--port", "31", "label", "get"});
        ASSERT_EQ(get.ExitCode, 0) << label << ": " << get.Err;

        // Something else on the scale; then the printed settings go back.
        scale.SetLabelFormat({2, 60});
        scale.SetLabelParams(otherParams);
        const TToolRun set = RunScalectl({"--port", "31", "label", "set", "--file", TempFile("label.txt", get.Out)});
        ASSERT_EQ(set.ExitCode, 0) << label << ": " << set.Err << "\n" << get.Out;
        EXPECT_EQ(scale.LabelFormat(), format) << label << "\n" << get.Out;
        EXPECT_EQ(scale.LabelParams(), params) << label;
    }
    // The empty format prints as "format=" and goes back on its own too.
    scale.SetLabelFormat({0, 0});
    EXPECT_EQ(RunScalectl({"--port", "31", "label", "get"}).Out.compare(0, 8, "format=\n"), 0);
    scale.SetLabelFormat({1, 50});
    const TToolRun alone = RunScalectl({"--port", "31", "label", "set", "format="});
    EXPECT_EQ(alone.ExitCode, 0) << alone.Err;
    EXPECT_EQ(scale.LabelFormat(), TBytes({0, 0}));
}
