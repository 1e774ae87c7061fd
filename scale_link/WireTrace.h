// TWireTrace: every byte of the line as the exchange thread moved it, with the exchanges'
// boundaries, kept for a caller that asked for it (IBilancoDiagnostics). Nothing is written
// anywhere; the caller takes the events.
//
// Threading contract:
// - Enable and Take run on the main thread; the Record routines on the exchange thread.
// - Off (the default), the exchange thread pays one relaxed atomic load per call site: it tests
//   On() and builds nothing. On, each event is appended under Lock, which Take shares for the
//   time it moves events out; neither side blocks on anything else while holding it.
// - At most the capacity given to Enable stays untaken; later events are dropped and counted,
//   and Take hands the count out as one btLost event.
#pragma once
#include <windows.h>
#include <atomic>
#include <cstdint>
#include <deque>
#include "BilancoDiagnostics.h"
#include "Owners.h"
#include "TraceSink.h"

class TWireTrace : public ITraceSink {
public:
    static constexpr uint32_t DefaultCapacity = 65536;

    bool On() const override { return Enabled.load(std::memory_order_relaxed); }

    // On: starts a fresh trace (time 0 is now). Off: drops what was not taken.
    void Enable(bool on, uint32_t capacity);

    void RecordSent(const uint8_t* bytes, uint32_t count, uint8_t parity) override;
    void RecordReceived(const uint8_t* bytes, uint32_t count) override;
    void RecordExchangeBegins(uint8_t scaleNumber, uint8_t command, uint8_t subCode, uint16_t goodsNumber) override;
    void RecordExchangeEnds(uint8_t cause, uint8_t step) override;

    // Moves up to capacity events, oldest first, into events; answers how many.
    uint32_t Take(TBilancoTraceEvent* events, uint32_t capacity);

private:
    uint64_t NowUs() const;
    void Append(const TBilancoTraceEvent& event);  // Lock held

    std::atomic<bool> Enabled{false};
    TCriticalSection Lock;
    std::deque<TBilancoTraceEvent> Events;
    uint32_t Capacity = DefaultCapacity;
    uint64_t Lost = 0;
    LARGE_INTEGER Origin{};
    LARGE_INTEGER Frequency{};
};
