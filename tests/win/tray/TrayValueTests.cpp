// The quantity each style shows, computed without drawing.
#include <gtest/gtest.h>
#include <climits>
#include "TrayIconDrawing.h"
#include "TrayIcon.h"

namespace {

// Expected is in the style's own unit: percent for the number, the top row of the fill for the
// bar, degrees for the pie.
struct TValueCase {
    const char* Label;
    uint8_t Style;
    int32_t Position, Min, Max;
    int32_t Expected;
};

// Fractions are cut, not rounded: 0.29 * 100 in double is just under 29 and shows 28. A third of
// the bar's 16 steps is 5.33, so 5 steps of 2 leave the top at 32 - 10 = 22. The pie fits steps of
// 8 degrees: half of 45 is cut to 22, giving 176. The widest range has a span that does not fit in
// int32_t.
const TValueCase ValueCases[] = {
    {"number: Min shows 0", psNumber, 0, 0, 100, 0},
    {"number: 29 of 100 shows 28 (x in double)", psNumber, 29, 0, 100, 28},
    {"number: 2 of 0..3 shows 66", psNumber, 2, 0, 3, 66},
    {"number: Max shows 100", psNumber, 100, 0, 100, 100},
    {"number: receiving 3 goods, second shows 50", psNumber, 2, 1, 3, 50},
    {"number: widest range, middle", psNumber, 0, INT_MIN, INT_MAX, 50},
    {"bar: Min is an empty bar (top 32)", psBar, 0, 0, 100, 32},
    {"bar: half is filled to 16", psBar, 50, 0, 100, 16},
    {"bar: 1 of 3 moves in steps of 2", psBar, 1, 0, 3, 22},
    {"bar: Max is a full bar (top 0)", psBar, 100, 0, 100, 0},
    {"pie: Min is 0 degrees", psPie, 0, 0, 100, 0},
    {"pie: 1 of 1000 is 0 degrees", psPie, 1, 0, 1000, 0},
    {"pie: 2 of 1000 is 0 degrees", psPie, 2, 0, 1000, 0},
    {"pie: half is 176 degrees", psPie, 50, 0, 100, 176},
    {"pie: Max is 360 degrees", psPie, 100, 0, 100, 360},
    {"unknown style shows 0", 3, 50, 0, 100, 0},
};

// The share must exist before it is dereferenced, hence the ASSERT; 32 is the icon size the bar
// rows are measured in.
TEST(TrayValue, EachStyleQuantisesTheShare) {
    for (const TValueCase& c : ValueCases) {
        const std::optional<double> x = ProgressShare(c.Position, c.Min, c.Max);
        ASSERT_TRUE(x.has_value()) << c.Label;
        EXPECT_EQ(ProgressValue(c.Style, *x, 32), c.Expected) << c.Label;
    }
}

TEST(TrayValue, EmptyRangeOrPositionOutsideGivesNoShare) {
    const struct {
        const char* Label;
        int32_t Position, Min, Max;
    } cases[] = {
        {"receiving one entry: 1..1", 1, 1, 1},
        {"sending one entry: 0..0", 0, 0, 0},
        {"Max below Min", 0, 5, 1},
        {"above Max", 101, 0, 100},
        {"below Min", -1, 0, 100},
        {"below a negative Min (signed comparison)", -11, -10, -1},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(ProgressShare(c.Position, c.Min, c.Max).has_value()) << c.Label;
    // Both ends belong to the range: 0 / 9 and 9 / 9 are exact in double, and an empty optional
    // would not equal either.
    EXPECT_EQ(ProgressShare(-10, -10, -1), 0.0);
    EXPECT_EQ(ProgressShare(-1, -10, -1), 1.0);
}

// Values below 10 are padded with a space, and from 100 on a space and one byte replace the
// digits, so the text stays two characters.
TEST(TrayValue, NumberTextIsTwoWideOrTheDagger) {
    const struct {
        int32_t Value;
        std::string Text;
    } cases[] = {
        {0, " 0"},
        {5, " 5"},
        {28, "28"},
        {99, "99"},
        {100, std::string("\x20\x86", 2)},
        {101, std::string("\x20\x86", 2)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberText(c.Value), c.Text) << c.Value;
}

// The centre is 16, 16 and y grows downwards. For 176 degrees, 16 + 16 * cos is 0.04 and 16 + 16 *
// sin is 17.1, cut to 0 and 17.
TEST(TrayValue, PieEndPointOnA32PixelIcon) {
    const struct {
        int32_t Value;
        LONG X, Y;
    } cases[] = {
        {0, 32, 16},   // the same point as the start radial
        {90, 16, 32},  // six o'clock: the sector runs clockwise
        {176, 0, 17},
        {360, 32, 15},  // sin of 2 pi in double is just below zero
    };
    for (const auto& c : cases) {
        const POINT end = PieEndPoint(c.Value, 32, 32);
        EXPECT_EQ(end.x, c.X) << c.Value;
        EXPECT_EQ(end.y, c.Y) << c.Value;
    }
}

}  // namespace
