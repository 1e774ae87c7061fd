// A run of exchanges that the exchange thread runs one after another, with no trip to the main
// thread between them (a goods transfer): after each exchange that completes, the thread asks
// the chain for the next. Pure: no Win32.
//
// Threading contract: Next runs on the exchange thread with the port's data lock held, so it
// may read and fill what the main thread reads and writes under that lock; it must not block or
// call the host. The owner keeps the chain alive while the port may still ask it (until the
// chain's last handler has run, or the port was closed).
#pragma once
#include <cstdint>
#include "ExchangeEnd.h"

class TExchangeChain {
public:
    virtual ~TExchangeChain() = default;
    // The exchange that has just completed was the chain's: true, with the next exchange's
    // request and record buffer set (the request holds the last one's on entry), or false when
    // the chain is complete. progressed: set true when the main thread should hear of it.
    virtual bool Next(TExchangeRequest& request, uint8_t*& record, bool& progressed) = 0;
};
