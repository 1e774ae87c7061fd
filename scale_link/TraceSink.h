// Where the exchange puts the bytes it moves and its boundaries, when someone asked for them
// (the diagnostics' wire trace, WireTrace.h). Pure interface.
#pragma once
#include <cstdint>

class ITraceSink {
public:
    // Off, the exchange builds nothing: one call per site.
    virtual bool On() const = 0;
    virtual void RecordSent(const uint8_t* bytes, uint32_t count, uint8_t parity) = 0;
    virtual void RecordReceived(const uint8_t* bytes, uint32_t count) = 0;
    virtual void RecordExchangeBegins(uint8_t scaleNumber, uint8_t command, uint8_t subCode, uint16_t goodsNumber) = 0;
    virtual void RecordExchangeEnds(uint8_t cause, uint8_t step) = 0;

protected:
    ~ITraceSink() = default;
};
