// On-CPU time as Linux counts it, read under Wine from /proc through drive Z:, with nanosecond
// resolution (schedstat), where GetProcessTimes moves in 10 ms steps. It also sees the
// wineserver of this prefix, which carries part of every serial call's cost and which
// GetProcessTimes does not count. Everything answers -1 outside Wine.
//
// The wineserver is one process per prefix. It is taken by the pid that scripts/bench.sh
// passes in BILANCO_WINESERVER_PID (the script starts the prefix's server itself, in the
// foreground, so it knows its pid), and only when that process is a wineserver whose WINEPREFIX
// is this process's: never looked for by name among the machine's processes, where another
// prefix's server would pass for it.
#pragma once
#include <cstdint>
#include <string>

namespace NBench {

class TLinuxCpu {
public:
    // Finds this process among the Linux processes whose WINEPREFIX is this process's (Wine
    // opens files in the wineserver, so /proc/self would name the server); of several of its
    // name (a two-DLL run's parent and child), the one that started last. And the wineserver
    // by the pid given (see above).
    TLinuxCpu();
    bool Available() const { return Ok; }
    std::int64_t ProcessUs() const;  // every thread of this process
    std::int64_t ServerUs() const;   // the wineserver, -1 when it was not found
    // Why the wineserver is not counted ("" when it is), for the report.
    const std::string& ServerMissing() const { return ServerProblem; }
private:
    void FindServer(const std::string& wantedPrefix);  // "WINEPREFIX=..."
    bool Ok = false;
    std::string ProcessTasks;  // Z:\proc\<pid>\task of this process
    std::string ServerStat;    // Z:\proc\<pid>\schedstat of the wineserver
    std::string ServerProblem;
};

}  // namespace NBench
