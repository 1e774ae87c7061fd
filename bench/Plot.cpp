/*
 * Draws series of (N, seconds) points on logarithmic axes into a raster. One pass over the points
 * finds the ranges, which are widened to whole decades; two mappings then turn values into pixels
 * for the grid, the lines and the markers alike. Series are painted in the order given, so a later
 * one covers an earlier one, and the legend notes where that happens.
 */
#include "Plot.h"
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace NBench {

namespace {

constexpr int Width = 900, PlotHeight = 430;
constexpr int Left = 90, Right = 30, Top = 70, AxisBelow = 70, LegendRow = 24;
const TColour White{255, 255, 255}, Black{0, 0, 0}, Grid{225, 225, 225}, Grey{110, 110, 110};

std::string NumberLabel(double value) {
    // Values from 1 up print without decimals; smaller ones use %g, so a hundredth reads 0.01
    // instead of 0.
    char text[32];
    if (value >= 1)
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Whether two series lie on each other: the same N, and times within 3 % (a few pixels here).
bool Overlap(const TSeries& a, const TSeries& b) {
    int common = 0;
    for (const auto& [x, y] : a.Points)
        for (const auto& [bx, by] : b.Points)
            if (x == bx) {
                // The difference of logarithms measures a ratio: 10 s against 10.2 s passes, 10 s
                // against 10.5 s does not, and one such N settles the answer. Series with no N in
                // common do not overlap.
                if (std::fabs(std::log10(y) - std::log10(by)) > std::log10(1.03)) return false;
                ++common;
            }
    return common > 0;
}

}  // namespace

TRaster PlotTimeAgainstN(const std::string& title, const std::vector<TSeries>& series) {
    int shown = 0;
    for (const TSeries& s : series)
        shown += s.Points.empty() ? 0 : 1;
    // The height grows with the legend: four series with points give 70 + 430 + 70 + 96 + 10 = 676
    // pixels.
    const int Height = Top + PlotHeight + AxisBelow + shown * LegendRow + 10;
    TRaster image(Width, Height, White);
    double xMin = 1e30, xMax = 0, yMin = 1e30, yMax = 0;
    for (const TSeries& s : series)
        for (const auto& [x, y] : s.Points) {
            // Zero and negative values have no logarithm, so they take no part in the ranges.
            if (x <= 0 || y <= 0) continue;
            xMin = std::min(xMin, x);
            xMax = std::max(xMax, x);
            yMin = std::min(yMin, y);
            yMax = std::max(yMax, y);
        }
    // With no usable point the axes fall back to one decade, 1 to 10.
    if (xMax <= 0) {
        xMin = 1;
        xMax = 10;
        yMin = 1;
        yMax = 10;
    }
    // Whole decades around the data.
    const int x0 = int(std::floor(std::log10(xMin))), x1 = std::max(x0 + 1, int(std::ceil(std::log10(xMax))));
    // At least one decade is kept: if every time is 10 s, floor and ceiling are both 1, and the
    // mapping below would divide by zero.
    const int y0 = int(std::floor(std::log10(yMin))), y1 = std::max(y0 + 1, int(std::ceil(std::log10(yMax))));
    const int plotW = Width - Left - Right, plotH = PlotHeight;
    // For N from 10 to 1000 the exponents are 1 and 3, so N = 100 lands at 90 + 0.5 * 780 = 480.
    auto px = [&](double x) { return Left + (std::log10(x) - x0) / (x1 - x0) * plotW; };
    // Subtracted from the bottom edge, because raster rows count downwards.
    auto py = [&](double y) { return Top + plotH - (std::log10(y) - y0) / (y1 - y0) * plotH; };

    // Grid: every decade and its 2..9 steps; labels at decades.
    for (int d = x0; d <= x1; ++d)
        for (int k = 1; k <= (d == x1 ? 1 : 9); ++k) {
            const double x = px(k * std::pow(10.0, d));
            image.Line(x, Top, x, Top + plotH, Grid);
            if (k == 1) {
                const std::string label = NumberLabel(std::pow(10.0, d));
                image.Text(int(x) - TRaster::TextWidth(label, 2) / 2, Top + plotH + 10, label, Black, 2);
            }
        }
    for (int d = y0; d <= y1; ++d)
        for (int k = 1; k <= (d == y1 ? 1 : 9); ++k) {
            const double y = py(k * std::pow(10.0, d));
            image.Line(Left, y, Left + plotW, y, Grid);
            if (k == 1) {
                const std::string label = NumberLabel(std::pow(10.0, d));
                // Labels end 10 pixels left of the axis; 7 is half the height of a glyph of 7 rows
                // at scale 2.
                image.Text(Left - 10 - TRaster::TextWidth(label, 2), int(y) - 7, label, Black, 2);
            }
        }
    // The axes come after the grid, which would otherwise paint over them.
    image.Line(Left, Top, Left, Top + plotH, Black, 2);
    image.Line(Left, Top + plotH, Left + plotW, Top + plotH, Black, 2);
    image.Text(Width / 2 - TRaster::TextWidth(title, 2) / 2, 10, title, Black, 2);
    const std::string xLabel = "N (GOODS ENTRIES)";
    image.Text(Left + plotW / 2 - TRaster::TextWidth(xLabel, 2) / 2, Top + plotH + 40, xLabel, Black, 2);
    // Above the axis, clear of its top tick label (which is centred on Top).
    image.Text(Left - 40, Top - 36, "SECONDS", Black, 2);

    // The legend goes under the plot, where no line can hide it or be hidden by it.
    int legendY = Top + plotH + AxisBelow;
    for (std::size_t i = 0; i < series.size(); ++i) {
        const TSeries& s = series[i];
        if (s.Points.empty()) continue;
        // Written as p + 1 < size because size - 1 is unsigned; a single point gets no line, just
        // its marker.
        for (std::size_t p = 0; p + 1 < s.Points.size(); ++p)
            image.Line(px(s.Points[p].first), py(s.Points[p].second), px(s.Points[p + 1].first),
                       py(s.Points[p + 1].second), s.Colour, s.Width, s.Dashed ? 8 : 0);
        const int mark = std::max(3, s.Width / 2 + 2);
        for (const auto& [x, y] : s.Points)
            image.FillRect(int(px(x)) - mark, int(py(y)) - mark, int(px(x)) + mark, int(py(y)) + mark, s.Colour);
        bool under = false;
        // Looks at earlier series alone, since those are the ones this line may have covered.
        for (std::size_t j = 0; j < i; ++j)
            under = under || (!series[j].Points.empty() && Overlap(series[j], s));
        image.Line(Left + 10, legendY + 6, Left + 60, legendY + 6, s.Colour, s.Width, s.Dashed ? 8 : 0);
        image.Text(Left + 75, legendY, s.Name + (under ? s.OverlapNote : std::string()), Grey, 2);
        // Advances for drawn series only, in step with the count that set the image height.
        legendY += LegendRow;
    }
    return image;
}

}  // namespace NBench
