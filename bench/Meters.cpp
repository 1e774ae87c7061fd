/*
 * Takes readings of this process and of the machine; nothing is kept between calls except the
 * clock's frequency, fetched once. A failed reading of CPU time or memory gives zeros and a failed
 * load reading gives -1, so callers get no error to handle.
 */
#include "Meters.h"
#include <windows.h>
#include <psapi.h>
#include <cstdio>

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
    // Whole seconds and the remainder are scaled apart, because ticks * 1000000 could overflow 64
    // bits on a long uptime. At 10 MHz, 25,000,000 ticks give 2,000,000 + 500,000 us.
    return ticks / frequency * 1000000 + ticks % frequency * 1000000 / frequency;
}

std::int64_t ProcessCpuUs() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    auto us = [](const FILETIME& t) {
        // FILETIME counts units of 100 ns, ten to the microsecond.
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

TLoad MachineLoad() {
    TLoad load;
    if (std::FILE* file = std::fopen("Z:\\proc\\loadavg", "rb")) {
        if (std::fscanf(file, "%lf %lf %lf", &load.One, &load.Five, &load.Fifteen) != 3) load = TLoad();
        std::fclose(file);
    }
    return load;
}

std::string LoadText() {
    const TLoad load = MachineLoad();
    if (load.One < 0) return "load unknown";
    char text[64];
    std::snprintf(text, sizeof text, "load %.2f %.2f %.2f", load.One, load.Five, load.Fifteen);
    return text;
}

}  // namespace NBench
