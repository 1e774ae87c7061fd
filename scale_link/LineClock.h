// The exchange's clock: milliseconds for the silence limit, microseconds for a parity switch's
// wait, and the two ways of waiting. An interface, so the exchange runs on any system; each
// system's clock sits beside its line (Win32: the performance counter; POSIX: CLOCK_MONOTONIC).
//
// Under Wine, GetTickCount moves in steps of up to 16 ms (measured: 100 ms read time-outs took
// 86 to 112 ms by it), too coarse for a limit kept to a few ms: the Win32 clock is the
// performance counter.
#pragma once
#include <cstdint>

class ILineClock {
public:
    virtual ~ILineClock() = default;
    virtual uint32_t Ms() = 0;      // wraps like GetTickCount
    virtual int64_t Micros() = 0;
    virtual void SleepMs(uint32_t ms) = 0;
    // Until Micros() reaches until, giving the processor to others meanwhile.
    virtual void WaitUntilMicros(int64_t until) = 0;
};

// The system's clock (LineClock.cpp on Windows, PosixClock.cpp elsewhere).
ILineClock& SystemLineClock();
