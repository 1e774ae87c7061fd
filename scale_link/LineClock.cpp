#include "LineClock.h"
#include <windows.h>

namespace {

class TWin32Clock : public ILineClock {
public:
    uint32_t Ms() override {
        if (PerSecond == 0) return GetTickCount();  // no counter (never on XP and later)
        const uint64_t ticks = Ticks();
        return uint32_t(ticks / PerSecond * 1000 + ticks % PerSecond * 1000 / PerSecond);
    }
    int64_t Micros() override {
        if (PerSecond == 0) return int64_t(GetTickCount()) * 1000;
        const uint64_t ticks = Ticks();
        return int64_t(ticks / PerSecond * 1000000 + ticks % PerSecond * 1000000 / PerSecond);
    }
    void SleepMs(uint32_t ms) override { Sleep(ms); }
    // Gives up the processor turn by turn, and sleeps only while more than 20 ms are left (a
    // sleep of Windows' default timer ends up to 15.6 ms late; the waits here are a byte time
    // or a few).
    void WaitUntilMicros(int64_t until) override {
        for (;;) {
            const int64_t left = until - Micros();
            if (left <= 0) return;
            Sleep(left > 20000 ? DWORD(left / 1000 - 16) : 0);  // 0: the rest of the turn to any thread ready
        }
    }

private:
    static uint64_t Ticks() {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);  // cannot fail where the frequency was read
        return uint64_t(now.QuadPart);
    }
    const uint64_t PerSecond = [] {
        LARGE_INTEGER frequency;
        return QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0 ? uint64_t(frequency.QuadPart) : 0;
    }();
};

}  // namespace

ILineClock& SystemLineClock() {
    static TWin32Clock clock;
    return clock;
}
