#include "Plot.h"
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace NBench {

namespace {

constexpr int Width = 900, Height = 560;
constexpr int Left = 90, Right = 30, Top = 50, Bottom = 70;
const TColour White{255, 255, 255}, Black{0, 0, 0}, Grid{225, 225, 225}, Grey{110, 110, 110};

std::string NumberLabel(double value) {
    char text[32];
    if (value >= 1) std::snprintf(text, sizeof text, "%.0f", value);
    else std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

TRaster PlotTimeAgainstN(const std::string& title, const std::vector<TSeries>& series) {
    TRaster image(Width, Height, White);
    double xMin = 1e30, xMax = 0, yMin = 1e30, yMax = 0;
    for (const TSeries& s : series)
        for (const auto& [x, y] : s.Points) {
            if (x <= 0 || y <= 0) continue;
            xMin = std::min(xMin, x);
            xMax = std::max(xMax, x);
            yMin = std::min(yMin, y);
            yMax = std::max(yMax, y);
        }
    if (xMax <= 0) {
        xMin = 1;
        xMax = 10;
        yMin = 1;
        yMax = 10;
    }
    // Whole decades around the data.
    const int x0 = int(std::floor(std::log10(xMin))), x1 = std::max(x0 + 1, int(std::ceil(std::log10(xMax))));
    const int y0 = int(std::floor(std::log10(yMin))), y1 = std::max(y0 + 1, int(std::ceil(std::log10(yMax))));
    const int plotW = Width - Left - Right, plotH = Height - Top - Bottom;
    auto px = [&](double x) { return Left + (std::log10(x) - x0) / (x1 - x0) * plotW; };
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
                image.Text(Left - 10 - TRaster::TextWidth(label, 2), int(y) - 7, label, Black, 2);
            }
        }
    image.Line(Left, Top, Left, Top + plotH, Black, 2);
    image.Line(Left, Top + plotH, Left + plotW, Top + plotH, Black, 2);
    image.Text(Width / 2 - TRaster::TextWidth(title, 2) / 2, 10, title, Black, 2);
    const std::string xLabel = "N (GOODS ENTRIES)";
    image.Text(Left + plotW / 2 - TRaster::TextWidth(xLabel, 2) / 2, Height - 28, xLabel, Black, 2);
    image.Text(8, Top - 18, "SECONDS", Black, 2);

    // The legend sits bottom right: time grows with N, so that corner stays clear of the lines.
    int shown = 0;
    std::size_t widest = 0;
    for (const TSeries& s : series)
        if (!s.Points.empty()) {
            ++shown;
            widest = std::max(widest, s.Name.size());
        }
    const int legendX = Left + plotW - 80 - TRaster::TextWidth(std::string(widest, 'X'), 2);
    int legendY = Top + plotH - 12 - shown * 22;
    image.FillRect(legendX, legendY - 6, Left + plotW - 6, Top + plotH - 8, White);
    for (const TSeries& s : series) {
        if (s.Points.empty()) continue;
        for (std::size_t i = 0; i + 1 < s.Points.size(); ++i)
            image.Line(px(s.Points[i].first), py(s.Points[i].second), px(s.Points[i + 1].first), py(s.Points[i + 1].second),
                       s.Colour, 3, s.Dashed ? 8 : 0);
        for (const auto& [x, y] : s.Points)
            image.FillRect(int(px(x)) - 4, int(py(y)) - 4, int(px(x)) + 4, int(py(y)) + 4, s.Colour);
        image.Line(legendX + 10, legendY + 6, legendX + 50, legendY + 6, s.Colour, 3, s.Dashed ? 8 : 0);
        image.Text(legendX + 60, legendY, s.Name, Grey, 2);
        legendY += 22;
    }
    return image;
}

}  // namespace NBench
