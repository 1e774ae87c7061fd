// The error counts a serial driver keeps (framing, parity, overrun, input queue full), read so
// that a query can report the errors since the one before. Linux keeps them per device
// (TIOCGICOUNT); a pseudo-terminal and other systems keep none, and then no error is reported.
#pragma once
#include <cstdint>

struct TLineCounters {
    uint32_t Frame = 0;
    uint32_t Parity = 0;
    uint32_t Overrun = 0;      // the UART lost a byte
    uint32_t QueueFull = 0;    // the driver's input buffer overflowed
};

// The device's counts now; false when its driver keeps none (counters are left as they are).
bool ReadLineCounters(int fd, TLineCounters& counters);

// The line errors (TSerialLineError, or-ed) that the counts show between `before` and `now`.
// Pure. A count that went down (the driver restarted it) shows no error.
uint32_t LineErrorsBetween(const TLineCounters& before, const TLineCounters& now);
