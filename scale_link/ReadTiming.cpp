#include "ReadTiming.h"

TReadTimes ReadTimes(uint32_t begun, uint32_t now, uint32_t got, bool gapEnded, uint32_t gapMs) {
    const uint32_t took = now - begun;
    const uint32_t lineTime = got > 0 ? (got - 1) * LineByteUs / 1000 : 0;
    TReadTimes times;
    // Not by the time-out's end: under load Wine ends a read's time-out late (measured: 17 ms and
    // more with every core busy) and gives it a byte that came meanwhile.
    times.ArrivedBy = lineTime < took ? now - lineTime : begun;
    times.LastAt = now;
    if (gapEnded) {
        const uint32_t byGap = took >= gapMs ? took - gapMs : 0;
        const uint32_t byLine = lineTime < took ? lineTime : took;
        times.LastAt = begun + (byLine > byGap ? byLine : byGap);
    }
    return times;
}
