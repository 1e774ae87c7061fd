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

// printf into a string, for the report's cells and the CSV (at most 1023 characters).
std::string Format(const char* format, ...);

struct TExtras {
    std::string Machine;  // what the figures were taken on
    std::string Taken;    // date and time
    std::string Matrix;   // which matrix ran, in words
    std::string LoadAtStart, LoadAtEnd;  // the machine's load averages (it is shared)
    double TotalSeconds = 0;
    double IdleSeconds = 0;
    int IdleRounds = 1;
    TBenchRig::TIdle IdleClosed, IdleOpen, IdleAfterExchange;
    std::string ServerMissing;  // why the wineserver's CPU is not known ("" when it is)
    TTrayCost Tray;                  // the shell's own cost of an icon, on this machine
    std::vector<THopStep> HopSteps;  // the hop's steps, each timed on its own
    int HopStepRounds = 0;
    int MemoryEntries = 0;
    double FillSeconds = 0;
    TMemory Empty, Full, Cleared, Refilled, End;
    int ReceivedEntries = 0;
    double ReceiveSeconds = 0;
    TMemory BeforeReceive, Received, ReceivedCleared;
    // Two DLLs compared: each one's idle figures, measured in a child of its own.
    struct TDllIdle {
        std::string Dll;
        TBenchRig::TIdle Closed, Open, AfterExchange;
    };
    std::vector<TDllIdle> IdleByDll;
};

std::string TextTable(const std::vector<TRunResult>& runs, const TExtras& extras);
std::string Csv(const std::vector<TRunResult>& runs);
// Time against N of the parts-1 transfers at line rate: component, naive client, the limit.
std::vector<TSeries> PlotSeries(const std::vector<TRunResult>& runs);

// The runs of a CSV that Csv() wrote, as far as the plot needs them (shape, timing, client,
// wall time, success); rows it cannot read are skipped.
std::vector<TRunResult> RunsFromCsv(const std::string& csv);

std::string OperationName(const TShape& shape);

// "line component send p1 1000 icon off", "line floor receive p1 100", "line component busy send
// p1 20 icon on", "line component x4 receive p1 100 icon on": what --only matches against.
std::string RowLabel(const TPlanItem& item);

// Text tables over a run's rows (medians of the rows that share a label and a DLL): each
// component transfer against the floor client's of the same shape, split by step; the busy main
// thread's rows against the same transfers with it free; k concurrent transfers against one.
std::string FloorComparison(const std::vector<TRunResult>& runs);
// The weight read against the floor client's of the same count, per read.
std::string WeightAgainstFloor(const std::vector<TRunResult>& runs);
// The network line's rows against the plain line's same transfers.
std::string NetworkLine(const std::vector<TRunResult>& runs);
std::string BusyMainThread(const std::vector<TRunResult>& runs);
std::string ConcurrentTransfers(const std::vector<TRunResult>& runs);
// Each speed goal the run's rows can tell: met or not, with the figures.
std::string GoalsSummary(const std::vector<TRunResult>& runs);

}  // namespace NBench
