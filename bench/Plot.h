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
};

// Draws the series on log-log axes; empty series are left out.
TRaster PlotTimeAgainstN(const std::string& title, const std::vector<TSeries>& series);

}  // namespace NBench
