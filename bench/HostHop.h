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

// A weight read's time on the host's clock, from the component's wire trace (its clock paired to
// the host's at SetTrace) and the script's calls and events (medians, us): the call to the
// exchange begun (its queues purged) and to the address byte's write about to begin; the read
// that brought the end byte to the exchange's end (the look for a byte behind it, and the wait
// for one behind a record that may be shifted), and to the event in the script (the handler's
// way through the main thread's queue, the host's delivery of the event); the event to the
// script's next call.
struct TWeightSplit {
    int Count = 0;  // reads measured
    double CallToBegunUs = -1, CallToAddressUs = -1;
    double ReadToEndedUs = -1, ReadToEventUs = -1;
    double EventToCallUs = -1;  // the event to the script's next call (the host's side)
};

// One read per call: callUs[i] the script's i-th call, eventUs[i] its event, on the host's clock;
// traceOriginUs the host's clock when the trace was switched on. None (Count 0) when the trace
// lost events or does not hold one exchange per call.
TWeightSplit WeightSplitFromTrace(const std::vector<TBilancoTraceEvent>& events, std::int64_t traceOriginUs,
                                  const std::vector<std::int64_t>& callUs, const std::vector<std::int64_t>& eventUs);

// From the component's wire trace: a byte received, the exchange's end, the next exchange's
// beginning (recorded once the queues are purged), its mark-parity address byte (recorded
// before its write).
THostHop HostHopFromTrace(const std::vector<TBilancoTraceEvent>& events);

// From the floor client's marks, three per exchange: its start (the last read just returned),
// the queues purged, the address byte's write about to begin. The first exchange has no hop.
THostHop HostHopFromMarks(const std::vector<std::int64_t>& marks);

}  // namespace NBench
