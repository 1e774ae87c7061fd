// The benchmark's outputs: the text table, the CSV, and the series of the plot.
#pragma once
#include <string>
#include <vector>
#include "HopSteps.h"
#include "Meters.h"
#include "Plot.h"
#include "Runs.h"
#include "TrayCost.h"

namespace NBench {

struct TExtras {
    std::string Machine;  // what the figures were taken on
    std::string Taken;    // date and time
    std::string Matrix;   // which matrix ran, in words
    double TotalSeconds = 0;
    double IdleSeconds = 0;
    TBenchRig::TIdle IdleClosed, IdleOpen, IdleAfterExchange;
    TTrayCost Tray;                  // the shell's own cost of an icon, on this machine
    std::vector<THopStep> HopSteps;  // the hop's steps, each timed on its own
    int HopStepRounds = 0;
    int MemoryEntries = 0;
    double FillSeconds = 0;
    TMemory Empty, Full, Cleared, Refilled, End;
    int ReceivedEntries = 0;
    double ReceiveSeconds = 0;
    TMemory BeforeReceive, Received, ReceivedCleared;
};

std::string TextTable(const std::vector<TRunResult>& runs, const TExtras& extras);
std::string Csv(const std::vector<TRunResult>& runs);
// Time against N of the parts-1 transfers at line rate: component, naive client, the limit.
std::vector<TSeries> PlotSeries(const std::vector<TRunResult>& runs);

// The runs of a CSV that Csv() wrote, as far as the plot needs them (shape, timing, client,
// wall time, success); rows it cannot read are skipped.
std::vector<TRunResult> RunsFromCsv(const std::string& csv);

std::string OperationName(const TShape& shape);

}  // namespace NBench
