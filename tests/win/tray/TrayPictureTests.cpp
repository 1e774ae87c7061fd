// The icon handed to the shell, read back pixel by pixel from its mask and colour bitmaps.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include "TrayIconDrawing.h"
#include "TraySupport.h"

namespace {

// Shows an icon at position of 0..100 in a style and returns what the shell was given.
struct TShownIcon {
    // What GetValue gave for the position: a percentage, the first filled row or an angle,
    // depending on the style.
    int32_t Value;
    TIconPixels Pixels;
};

// Min and Max are left alone, so the position counts in the icon's starting range of 0..100. The
// pixels are read in the return expression, while the icon and its handle still exist.
TShownIcon ShowAt(uint8_t style, int32_t position) {
    TTestWindow window;
    TFakeShell shell;
    TProgressTrayIcon icon(window.Get());
    icon.SetStyle(style);
    icon.SetPosition(position);
    icon.SetVisible(true);
    // Style and position are set before showing, so one add is expected and call 0 carries the
    // finished picture.
    EXPECT_EQ(shell.Messages(), std::vector<DWORD>{NIM_ADD});
    return TShownIcon{icon.GetValue(), ReadIconPixels(shell.Calls().at(0).Data.hIcon)};
}

// What every style keeps: shown pixels are blue, and under a transparent pixel the colour
// picture is black, so the icon's XOR step leaves the background alone.
void ExpectBlueOnlyWhereShown(const TIconPixels& p, const std::string& label) {
    int wrong = 0;
    for (const TIconPixel& pixel : p.Pixels)
        wrong += pixel.Colour != (pixel.Transparent ? RGB(0, 0, 0) : BlueInk);
    EXPECT_EQ(wrong, 0) << label;
}

int CountShown(const TIconPixels& p) {
    int shown = 0;
    for (const TIconPixel& pixel : p.Pixels)
        shown += !pixel.Transparent;
    return shown;
}

TEST(TrayPicture, IsAnIconOfTheSystemIconSize) {
    // Asserted, not merely expected: the row numbers, centre and radii in the other tests mean
    // nothing at another size.
    ASSERT_EQ(GetSystemMetrics(SM_CXICON), 32);  // the figures below assume Wine's 32 x 32
    ASSERT_EQ(GetSystemMetrics(SM_CYICON), 32);
    const TShownIcon shown = ShowAt(psBar, 50);
    EXPECT_EQ(shown.Pixels.Width, 32);
    EXPECT_EQ(shown.Pixels.Height, 32);
    EXPECT_TRUE(shown.Pixels.IsIcon);
}

TEST(TrayPicture, BarIsAnOutlineFilledFromTheBottomUpToValue) {
    const struct {
        int32_t Position;
        // The first filled row, so it falls as the position rises. It moves in 16 steps of 2
        // pixels: position 7 is 1.12 steps, cut to 1, which gives 32 - 2 = 30; position 99 is
        // 15.84, cut to 15, which gives 2.
        int32_t Value;
    } cases[] = {
        {0, 32}, {1, 32}, {7, 30}, {50, 16}, {99, 2}, {100, 0},
    };
    for (const auto& c : cases) {
        const TShownIcon shown = ShowAt(psBar, c.Position);
        const std::string label = "position " + std::to_string(c.Position);
        ASSERT_EQ(shown.Value, c.Value) << label;
        const TIconPixels& p = shown.Pixels;
        int wrong = 0;
        for (int y = 0; y < p.Height; ++y)
            for (int x = 0; x < p.Width; ++x) {
                // At width 32 the bar takes columns 7 to 24, and those two columns are its sides.
                const bool inBar = x >= 7 && x < p.Width - 7;
                const bool outline = x == 7 || x == p.Width - 8 || y == 0 || y == p.Height - 1;
                // With Value 32 no row satisfies the second part and only the outline is left;
                // with 0 the whole bar is filled.
                const bool expected = inBar && (outline || y >= c.Value);
                wrong += p.Shows(x, y) != expected;
            }
        EXPECT_EQ(wrong, 0) << label;
        ExpectBlueOnlyWhereShown(p, label);
    }
}

// Angle of a pixel's centre around the icon's centre, clockwise on the screen from three
// o'clock, in degrees 0..360; and its distance from the centre.
void Polar(int x, int y, double& angle, double& radius) {
    // Half a pixel is added to measure from the pixel's middle; 16 is the centre of a 32-pixel
    // icon. As y grows downwards, the angle from atan2 runs clockwise on the screen.
    const double dx = x + 0.5 - 16, dy = y + 0.5 - 16;
    radius = std::hypot(dx, dy);
    angle = std::atan2(dy, dx) * 180 / 3.14159265358979323846;
    if (angle < 0) angle += 360;
}

TEST(TrayPicture, PieShowsABlueSectorClockwiseFromThreeOClock) {
    const struct {
        int32_t Position;
        // Degrees in 45 steps of 8: position 25 is 11.25 steps, cut to 11, so 88; position 75 is
        // 33.75, cut to 33, so 264.
        int32_t Value;
    } cases[] = {
        {0, 0}, {25, 88}, {50, 176}, {75, 264}, {100, 360},
    };
    for (const auto& c : cases) {
        const TShownIcon shown = ShowAt(psPie, c.Position);
        const std::string label = "position " + std::to_string(c.Position);
        ASSERT_EQ(shown.Value, c.Value) << label;
        const TIconPixels& p = shown.Pixels;
        int checked = 0, wrong = 0;
        for (int y = 0; y < p.Height; ++y)
            for (int x = 0; x < p.Width; ++x) {
                double angle, radius;
                Polar(x, y, angle, radius);
                if (radius > 17) {  // outside the disc
                    ++checked;
                    wrong += p.Shows(x, y);
                    continue;
                }
                // Inside, away from the ring and the two radials the pen draws.
                if (radius < 4 || radius > 14) continue;
                // True when the pixel lies more than 2 pixels from the radial at that angle, where
                // pen and rounding decide its colour. At radius 10, a difference of 10 degrees is
                // 1.7 pixels away and is skipped, while 12 degrees is 2.08 and is checked.
                const auto farFrom = [&](double edge) {
                    double d = std::fabs(angle - edge);
                    // Takes the shorter way round, so 350 degrees is 10 from an edge at 0. This
                    // also makes edges 0 and 360 the same line.
                    d = std::min(d, 360 - d);
                    // Capped at 90 degrees because the sine falls again beyond that, and pixels
                    // opposite the radial would wrongly count as near it.
                    return radius * std::sin(std::min(d, 90.0) * 3.14159265358979323846 / 180) > 2;
                };
                if (!farFrom(0) || !farFrom(c.Value)) continue;
                ++checked;
                wrong += p.Shows(x, y) != (angle < c.Value);
            }
        // Keeps the test from passing because the filters above left almost nothing to compare.
        EXPECT_GT(checked, 400) << label;
        EXPECT_EQ(wrong, 0) << label;
        ExpectBlueOnlyWhereShown(p, label);
        // The ring itself is drawn blue at every value.
        EXPECT_TRUE(p.Shows(16, 0) && p.Shows(0, 16) && p.Shows(16, 31) && p.Shows(31, 16)) << label;
    }
}

TEST(TrayPicture, NumberShowsOnlyTheGlyphsOfItsText) {
    const struct {
        int32_t Position;
        // Position 29 gives 28: in double arithmetic 0.29 * 100 comes out just under 29, and
        // cutting the fraction drops it by one.
        int32_t Value;
        // Two characters in each case, with a leading space for a single digit. At 100 it is a
        // space and byte 0x86, the dagger in code pages 1251 and 1252.
        std::string Text;
    } cases[] = {
        {0, 0, " 0"}, {5, 5, " 5"}, {29, 28, "28"}, {50, 50, "50"}, {100, 100, std::string("\x20\x86", 2)},
    };
    for (const auto& c : cases) {
        const TShownIcon shown = ShowAt(psNumber, c.Position);
        const std::string label = "position " + std::to_string(c.Position);
        ASSERT_EQ(shown.Value, c.Value) << label;
        const TIconPixels& p = shown.Pixels;
        // Compared with the icon by plain index, so the reference must have the same size and
        // pixel order as p.Pixels.
        const std::vector<bool> reference = ReferenceTextMask(c.Text, p.Width, p.Height);
        int differing = 0;
        for (size_t i = 0; i < reference.size(); ++i)
            differing += reference[i] != !p.Pixels[i].Transparent;
        EXPECT_EQ(differing, 0) << label;
        // An icon and a reference that were both blank would match, so some ink is demanded as
        // well.
        EXPECT_GT(CountShown(p), 10) << label;
        EXPECT_FALSE(p.Shows(p.Width - 1, p.Height - 1)) << label;
        ExpectBlueOnlyWhereShown(p, label);
    }
}

TEST(TrayPicture, NumberAtMaxIsTheDaggerNotOneHundred) {
    const TShownIcon shown = ShowAt(psNumber, 100);
    const std::vector<bool> hundred = ReferenceTextMask("100", 32, 32);
    // The second reference catches a dagger that was not drawn at all: an empty picture differs
    // from "100" too.
    const std::vector<bool> blank = ReferenceTextMask("  ", 32, 32);
    int fromHundred = 0, fromBlank = 0;
    for (size_t i = 0; i < hundred.size(); ++i) {
        const bool s = !shown.Pixels.Pixels[i].Transparent;
        fromHundred += s != hundred[i];
        fromBlank += s != blank[i];
    }
    EXPECT_GT(fromHundred, 10);
    EXPECT_GT(fromBlank, 10);
}

TEST(TrayPicture, UnknownStyleIsTransparent) {
    // The style has no drawing, yet ShowAt still expects an add, so the shell gets a real icon
    // with no visible pixel.
    const TShownIcon shown = ShowAt(3, 50);
    EXPECT_EQ(shown.Value, 0);
    EXPECT_EQ(CountShown(shown.Pixels), 0);
    ExpectBlueOnlyWhereShown(shown.Pixels, "style 3");
}

}  // namespace
