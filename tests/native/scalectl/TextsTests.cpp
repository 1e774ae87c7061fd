// The tool's counted messages: right for 0, 1 and many, durations a person can read.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Texts.h"

// No language is set here: the expected texts are the English ones, which the tests that switch to
// Russian have to restore.
TEST(Texts, CountsAndDurationsReadRight) {
    struct TCase {
        std::string Got, Want;
    };
    // Times under a second are in whole milliseconds, but 0.9996 s would round to 1000 ms and is
    // written as 1.0 s. The number of keys given is added only when it differs from the number
    // changed, and with no key changed it decides between "that" and "those". A single bad setting
    // is told without a figure, while two or more are counted after their lines.
    const std::vector<TCase> cases = {
        {SentText(1, "scale 1 on COM1", 0.084), "sent 1 goods entry to scale 1 on COM1 in 84 ms"},
        {SentText(200, "scale 1 on COM1", 43.81), "sent 200 goods entries to scale 1 on COM1 in 43.8 s"},
        {SentText(0, "scale 1 on COM1", 0.0004), "sent 0 goods entries to scale 1 on COM1 in 0 ms"},
        {ReceivedText(1, "scale 2 on COM3", 0.9996), "received 1 goods entry from scale 2 on COM3 in 1.0 s"},
        {ReceivedText(10, "scale 2 on COM3", 0.86), "received 10 goods entries from scale 2 on COM3 in 860 ms"},
        {KeysWrittenText(1, 1), "wrote the key table: 1 key changed"},
        {KeysWrittenText(1, 63), "wrote the key table: 1 key changed (63 given)"},
        {KeysWrittenText(2, 2), "wrote the key table: 2 keys changed"},
        {KeysWrittenText(0, 1), "wrote the key table: no key changed (the scale held that goods number already)"},
        {KeysWrittenText(0, 63), "wrote the key table: no key changed (the scale held those goods numbers already)"},
        {InfoLinesNotSentText(1),
         "the information lines of 1 goods entry were not sent: --parts 1 sends the main records "
         "only, and the scale keeps the lines it held; use --parts 3 to send the lines too"},
        {BadSettingsText({"'a=1': unknown setting 'a'"}),
         "'a=1': unknown setting 'a'\na bad setting; nothing was sent"},
        {BadSettingsText({"x", "y"}), "x\ny\n2 bad settings; nothing was sent"},
        {Duration(12.345), "12.3 s"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(c.Got, c.Want);
}
