/*
 * Turns the bytes sent and received and the exchange boundaries into timed events in a bounded
 * queue, which Take empties oldest first. The public routines here hold Lock throughout, so NowUs
 * and Append rely on their caller for it. Enable has to come first, because it sets the clock
 * origin and frequency that later times are measured against.
 */
#include "WireTrace.h"

void TWireTrace::Enable(bool on, uint32_t capacity) {
    TLock lock(Lock);
    Events.clear();
    Lost = 0;
    Capacity = capacity ? capacity : DefaultCapacity;
    QueryPerformanceFrequency(&Frequency);
    QueryPerformanceCounter(&Origin);
    Enabled.store(on, std::memory_order_relaxed);
}

uint64_t TWireTrace::NowUs() const {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const uint64_t ticks = uint64_t(now.QuadPart - Origin.QuadPart);
    const uint64_t perSecond = Frequency.QuadPart > 0 ? uint64_t(Frequency.QuadPart) : 1;
    // Whole seconds and the remainder are scaled apart, since ticks * 1000000 would overflow 64
    // bits after about 21 days at 10 MHz. At that rate 25000000 ticks give 2 * 1000000 + 5000000 *
    // 1000000 / 10000000 = 2500000.
    return ticks / perSecond * 1000000 + ticks % perSecond * 1000000 / perSecond;
}

void TWireTrace::Append(const TBilancoTraceEvent& event) {
    if (!Enabled.load(std::memory_order_relaxed)) return;  // switched off meanwhile
    if (Events.size() >= Capacity) {
        ++Lost;
        return;
    }
    Events.push_back(event);
}

void TWireTrace::RecordSent(const uint8_t* bytes, uint32_t count, uint8_t parity) {
    TLock lock(Lock);
    // Read once, so the bytes of one call share a time.
    const uint64_t time = NowUs();
    for (uint32_t i = 0; i < count; ++i) {
        TBilancoTraceEvent event{};
        event.TimeUs = time;
        event.Kind = btSent;
        event.Byte = bytes[i];
        event.Parity = parity;
        Append(event);
    }
}

void TWireTrace::RecordReceived(const uint8_t* bytes, uint32_t count) {
    TLock lock(Lock);
    const uint64_t time = NowUs();
    for (uint32_t i = 0; i < count; ++i) {
        TBilancoTraceEvent event{};
        event.TimeUs = time;
        event.Kind = btReceived;
        event.Byte = bytes[i];
        Append(event);
    }
}

void TWireTrace::RecordExchangeBegins(uint8_t scaleNumber, uint8_t command, uint8_t subCode, uint16_t goodsNumber) {
    TLock lock(Lock);
    TBilancoTraceEvent event{};
    event.TimeUs = NowUs();
    event.Kind = btExchangeBegins;
    event.Byte = command;
    event.ScaleNumber = scaleNumber;
    event.SubCode = subCode;
    event.GoodsNumber = goodsNumber;
    Append(event);
}

void TWireTrace::RecordExchangeEnds(uint8_t cause, uint8_t step) {
    TLock lock(Lock);
    TBilancoTraceEvent event{};
    event.TimeUs = NowUs();
    event.Kind = btExchangeEnds;
    event.Byte = cause;
    event.Parity = step;
    Append(event);
}

uint32_t TWireTrace::Take(TBilancoTraceEvent* events, uint32_t capacity) {
    TLock lock(Lock);
    uint32_t n = 0;
    if (Lost > 0 && capacity > 0) {
        TBilancoTraceEvent lost{};
        lost.TimeUs = Events.empty() ? NowUs() : Events.front().TimeUs;
        lost.Kind = btLost;
        // The field holds 16 bits, so a larger count is handed out in portions: of 70000 lost,
        // this call reports 65535 and the next one 4465.
        lost.GoodsNumber = uint16_t(Lost > 0xFFFF ? 0xFFFF : Lost);
        Lost -= lost.GoodsNumber;
        events[n++] = lost;
    }
    while (n < capacity && !Events.empty()) {
        events[n++] = Events.front();
        Events.pop_front();
    }
    return n;
}
