// The steps of the hop between two exchanges (the end byte to the next address byte), each
// timed on its own under this machine's Wine, on the component's COM port with the component's
// line settings: the end byte's queue check, the queue's signal and the hand-over to the main
// thread's message loop, the purges, the switch to mark parity, the start signal, the hand-back
// to the exchange thread and the address byte's write (of which only the byte's hand-over to the
// line lies on the hop's path: the byte leaves at the start of the call). Each call is timed the
// way the component made it before (every exchange started from the main thread) and the way it
// makes it now (a transfer's exchanges follow each other on the exchange thread: no hand-over, no
// hand-back, and the line's errors asked for once the address byte is out), so the table shows
// what the cut saved. --host-split times the whole hop on the component's own clock.
#pragma once
#include <string>
#include <vector>
#include "Summary.h"

namespace NBench {

struct THopStep {
    std::string Name;
    TSummary Then;  // the calls as the component made them before
    TSummary Now;   // the calls as it makes them now (the same where nothing changed)
    int CallsThen = 1, CallsNow = 1;
    bool OnPath = true;  // false: the call goes on after the hop's next byte has left (not summed)
};

// Opens COM comPort (the port must be free), times every step `rounds` times; empty when the
// port does not open.
std::vector<THopStep> MeasureHopSteps(int comPort, int rounds);

}  // namespace NBench
