// When the bytes of one read came: the first byte by the read's return less the line time of the
// bytes behind it, the last one at the return or, for a read a gap ended, a gap before it but no
// sooner than the line allows after the read began.
#include <gtest/gtest.h>
#include "ReadTiming.h"

namespace {

struct TReadRow {
    const char* Label;
    uint32_t Took;  // ms from the read's start to its return
    uint32_t Got;
    bool GapEnded;
    uint32_t ArrivedBy, LastAt;  // ms after the read's start
};

const TReadRow ReadRows[] = {
    {"a handshake byte", 3, 1, false, 3, 3},
    {"a handshake byte that a late wake-up returned", 120, 1, false, 120, 120},
    {"the rest of a record with its end byte", 50, 40, false, 6, 50},
    // Wine ended the gap 8 ms early: the line's time for 60 bytes is the better bound.
    {"60 bytes, then a gap", 81, 60, true, 14, 67},
    {"3 bytes, then a gap", 18, 3, true, 16, 2},
    {"3 bytes that trickled in, then a gap", 90, 3, true, 88, 70},
    {"bytes that came faster than the line (a burst)", 2, 47, true, 0, 2},
    {"bytes still coming as the time-out ended the read", 100, 30, false, 67, 100},
};

TEST(ReadTiming, FirstByteByTheReturnLessTheLineTime_LastByteByTheGapAndTheLine) {
    for (const uint32_t begun : {5000u, 0xFFFFFFF0u}) {  // the second wraps
        for (const TReadRow& row : ReadRows) {
            SCOPED_TRACE(row.Label);
            const TReadTimes t = ReadTimes(begun, begun + row.Took, row.Got, row.GapEnded, 20);
            EXPECT_EQ(t.ArrivedBy - begun, row.ArrivedBy);
            EXPECT_EQ(t.LastAt - begun, row.LastAt);
        }
    }
}

}  // namespace
