// The plot of time against N: logarithmic axes, one polyline per series, a legend.
#pragma once
#include <string>
#include <utility>
#include <vector>
#include "Raster.h"

namespace NBench {

struct TSeries {
    std::string Name;
    TColour Colour;
    bool Dashed = false;
    std::vector<std::pair<double, double>> Points;  // (N, seconds), N ascending
    int Width = 3;  // of the line, in pixels: a series drawn over another is thinner than it
    // Added to the name in the legend when the line lies on one drawn before it, so a reader
    // knows why it seems missing: " (THIN, ON THE SEND)".
    std::string OverlapNote;
};

// Draws the series on log-log axes, in order, the legend under the plot; empty series are left
// out.
TRaster PlotTimeAgainstN(const std::string& title, const std::vector<TSeries>& series);

}  // namespace NBench
