// When the bytes of one blocking read came, from when the read began and returned: the exchange
// thread's estimate for the silence limit. Pure: times are the caller's milliseconds (wrap-around
// safe).
//
// A read asks for the bytes the exchange is due next and returns when they have come, a gap after
// the last of them, or when its time-out has passed. The line cannot bring bytes faster than one
// per byte time, so the first of several came at least their line time before the last.
#pragma once
#include <cstdint>

// A read of n bytes blocks until they have come, or one slice has passed, or, once a byte has
// come, a gap without the next: the exchange reads slice after slice until the silence limit,
// and counts the silence from the return of the read that brought the last byte (at most a gap
// after it). Slices, not one read of the whole limit: a vanished device makes Wine spin inside a
// read until it ends. A write of n bytes may take 4 * n + 250 ms.
constexpr uint32_t ReadSlice = 100;  // ms
constexpr uint32_t ReadGap = 20;     // ms; a byte takes 1.15 ms at 9600 baud

constexpr uint32_t LineByteUs = 1146;  // one byte at 9600 baud, 11 bits

struct TReadTimes {
    uint32_t ArrivedBy;  // the first byte had come by then
    uint32_t LastAt;     // the last byte came then; the next silence counts from it
};

// got > 0 bytes, returned at now. gapEnded: the read returned before its time-out without all it
// asked for, so a gap of gapMs after its last byte ended it (Wine ends such a gap some ms early:
// the line's time for the bytes since the read began is a bound too).
TReadTimes ReadTimes(uint32_t begun, uint32_t now, uint32_t got, bool gapEnded, uint32_t gapMs);
