#include "LineClock.h"
#include <windows.h>

uint32_t LineClockMs() {
    static const uint64_t perSecond = [] {
        LARGE_INTEGER frequency;
        return QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0 ? uint64_t(frequency.QuadPart) : 0;
    }();
    if (perSecond == 0) return GetTickCount();  // no counter (never on XP and later)
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const uint64_t ticks = uint64_t(now.QuadPart);
    return uint32_t(ticks / perSecond * 1000 + ticks % perSecond * 1000 / perSecond);
}
