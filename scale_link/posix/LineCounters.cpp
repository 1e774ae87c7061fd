/*
 * Turns a serial driver's running error totals into line error flags, by taking a snapshot and
 * comparing it with an earlier one. The line's Query holds the earlier snapshot and replaces it
 * with the new one, so each rise is reported once. Built for a system other than Linux, the read
 * fails and Query leaves its errors at 0.
 */
#include "LineCounters.h"

#include <sys/ioctl.h>

#include "SerialLine.h"

#if defined(__linux__)
#include <linux/serial.h>

bool ReadLineCounters(int fd, TLineCounters& counters) {
    serial_icounter_struct counts{};
    if (::ioctl(fd, TIOCGICOUNT, &counts) != 0) return false;
    counters.Frame = uint32_t(counts.frame);
    counters.Parity = uint32_t(counts.parity);
    counters.Overrun = uint32_t(counts.overrun);
    counters.QueueFull = uint32_t(counts.buf_overrun);
    return true;
}
#else
bool ReadLineCounters(int, TLineCounters&) { return false; }
#endif

uint32_t LineErrorsBetween(const TLineCounters& before, const TLineCounters& now) {
    struct TCount {
        uint32_t TLineCounters::*Field;
        uint32_t Error;
    };
    static constexpr TCount Counts[] = {{&TLineCounters::Frame, sleFraming},
                                        {&TLineCounters::Parity, sleParity},
                                        {&TLineCounters::Overrun, sleOverrun},
                                        {&TLineCounters::QueueFull, sleQueueFull}};
    uint32_t errors = 0;
    // Only the fact of a rise counts, not its size: Frame going from 2 to 5 with the others
    // unchanged gives sleFraming alone, 0x0008.
    for (const TCount& count : Counts)
        if (now.*count.Field > before.*count.Field) errors |= count.Error;
    return errors;
}
