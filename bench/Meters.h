// What the benchmark reads of its own process: a microsecond clock, CPU time, memory.
// The benchmark hosts the component in its own process, so the CPU and memory figures are the
// host's: the component, the host stand-in, Wine's own threads in the process and the small
// control-socket client of the virtual scale (idle while a run is measured).
#pragma once
#include <cstdint>
#include <string>

namespace NBench {

// QueryPerformanceCounter in microseconds.
std::int64_t NowUs();

// User plus kernel time of this process so far, in microseconds (GetProcessTimes).
std::int64_t ProcessCpuUs();

struct TMemory {
    std::uint64_t WorkingSet = 0, PeakWorkingSet = 0, Private = 0, PeakPrivate = 0;  // bytes
};
TMemory ProcessMemory();  // GetProcessMemoryInfo

// The machine's load averages over 1, 5 and 15 minutes as Linux gives them (Z:\proc\loadavg
// under Wine), -1 each where not known; as text "load 5.81 9.63 6.14", or "load unknown".
struct TLoad {
    double One = -1, Five = -1, Fifteen = -1;
};
TLoad MachineLoad();
std::string LoadText();

}  // namespace NBench
