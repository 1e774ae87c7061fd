// On-CPU time as Linux counts it, read under Wine from /proc through drive Z:, with nanosecond
// resolution (schedstat), where GetProcessTimes moves in 10 ms steps. It also sees the
// wineserver of this prefix, which carries part of every serial call's cost and which
// GetProcessTimes does not count. Everything answers -1 outside Wine.
#pragma once
#include <cstdint>
#include <string>

namespace NBench {

class TLinuxCpu {
public:
    // Finds this process and the wineserver among the Linux processes whose WINEPREFIX is this
    // process's (Wine opens files in the wineserver, so /proc/self would name the server); of
    // several of its name (a two-DLL run's parent and child), the one that started last.
    TLinuxCpu();
    bool Available() const { return Ok; }
    std::int64_t ProcessUs() const;  // every thread of this process
    std::int64_t ServerUs() const;   // the wineserver, -1 when it was not found
private:
    bool Ok = false;
    std::string ProcessTasks;  // Z:\proc\<pid>\task of this process
    std::string ServerStat;    // Z:\proc\<pid>\schedstat of the wineserver
};

}  // namespace NBench
