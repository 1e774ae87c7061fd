// The benchmark's outputs: the text table, the CSV, and the series of the plot.
#pragma once
#include <string>
#include <vector>
#include "Meters.h"
#include "Plot.h"
#include "Runs.h"

namespace NBench {

struct TExtras {
    std::string Machine;   // what the figures were taken on
    std::string Taken;     // date and time
    std::string Matrix;    // which matrix ran, in words
    double TotalSeconds = 0;
    double IdleSeconds = 0;
    TBenchRig::TIdle IdleClosed, IdleOpen, IdleAfterExchange;
    double TrayHideMs = -1;  // the shell's own NIM_ADD then NIM_DELETE of an icon, on this machine
    int MemoryEntries = 0;
    double FillSeconds = 0;
    TMemory Empty, Full, Cleared, Refilled, End;
};

std::string TextTable(const std::vector<TRunResult>& runs, const TExtras& extras);
std::string Csv(const std::vector<TRunResult>& runs);
// Time against N of the parts-1 transfers at line rate: component, naive client, the limit.
std::vector<TSeries> PlotSeries(const std::vector<TRunResult>& runs);

std::string OperationName(const TShape& shape);

}  // namespace NBench
