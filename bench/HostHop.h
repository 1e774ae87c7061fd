// The host's side of the hop between two exchanges, on the client's own clock: from the read that
// brought the end byte to the queues purged, and to the address byte's write about to begin.
// What the wire log cannot tell: whether the hop's time is the client's own work or the line's
// (the read's wake-up, the write's way to the scale). Taken with --host-split only, since the
// component has to keep its wire trace for it.
#pragma once
#include <cstdint>
#include <vector>
#include "BilancoDiagnostics.h"

namespace NBench {

struct THostHop {
    int Count = 0;             // hops measured
    double PurgedUs = -1;      // end byte read -> both queues purged (median)
    double AddressUs = -1;     // end byte read -> the address byte's write begins (median)
};

// From the component's wire trace: a byte received, the exchange's end, the next exchange's
// beginning (recorded once the queues are purged), its mark-parity address byte (recorded
// before its write).
THostHop HostHopFromTrace(const std::vector<TBilancoTraceEvent>& events);

// From the floor client's marks, three per exchange: its start (the last read just returned),
// the queues purged, the address byte's write about to begin. The first exchange has no hop.
THostHop HostHopFromMarks(const std::vector<std::int64_t>& marks);

}  // namespace NBench
