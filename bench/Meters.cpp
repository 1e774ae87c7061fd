#include "Meters.h"
#include <windows.h>
#include <psapi.h>

namespace NBench {

std::int64_t NowUs() {
    static const std::int64_t frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<std::int64_t>(f.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const std::int64_t ticks = now.QuadPart;
    return ticks / frequency * 1000000 + ticks % frequency * 1000000 / frequency;
}

std::int64_t ProcessCpuUs() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    auto us = [](const FILETIME& t) {
        return static_cast<std::int64_t>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10;
    };
    return us(kernel) + us(user);
}

TMemory ProcessMemory() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    TMemory memory;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return memory;
    memory.WorkingSet = counters.WorkingSetSize;
    memory.PeakWorkingSet = counters.PeakWorkingSetSize;
    memory.Private = counters.PagefileUsage;
    memory.PeakPrivate = counters.PeakPagefileUsage;
    return memory;
}

}  // namespace NBench
