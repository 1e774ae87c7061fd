// Two component DLLs in one benchmark run. A process can host one component DLL only (the DLL
// registers the one class id and takes over the host's main frame once per process), so each
// row runs in a child process of this program with BILANCO_DLL naming the DLL, the two DLLs
// alternating row by row and swapping their order every round, and the children hand their rows
// back as bench.csv rows. Rows of the other clients (the floor, the naive one) run once a round.
//
// Threading: the calling thread only; it waits for each child in turn.
#pragma once
#include <functional>
#include <string>
#include <vector>
#include "Plan.h"
#include "Runs.h"

namespace NBench {

struct TDllChoice {
    std::string Name;  // "old", "new": the tag on the rows
    std::string Path;  // for BILANCO_DLL; "" = the usual lookup (the DLL beside the program)
};

struct TChildOptions {
    std::vector<std::wstring> Passed;  // the options every child gets (the matrix, --icon, --com)
    std::string ScratchFolder;         // Windows path where the children write their rows
};

// Runs the plan's rows `rows` (indexes into plan.Items) `rounds` times against both DLLs; answers
// every row in the order run, each tagged with its DLL's name (other clients' rows untagged).
std::vector<TRunResult> RunWithTwoDlls(const TPlan& plan, const std::vector<std::size_t>& rows, int rounds,
                                       const TDllChoice& first, const TDllChoice& second,
                                       const TChildOptions& options,
                                       const std::function<void(const TRunResult&)>& onRow);

// The idle figures measured in a child with the given DLL.
struct TIdleFigures {
    TBenchRig::TIdle Closed, Open, AfterExchange;
};
bool IdleWithDll(const TDllChoice& dll, const TChildOptions& options, TIdleFigures& figures);

// The child's side: the rows' lines of bench.csv, or the idle figures, into `path`.
bool WriteChildRows(const std::string& path, const std::vector<TRunResult>& runs);
bool WriteChildIdle(const std::string& path, const TIdleFigures& figures);

}  // namespace NBench
