/*
 * Turns the line's own error numbers into text for diagnostics, and the bits of a server's
 * line-state byte into the serial line's error flags.
 */
#include "Rfc2217LineErrors.h"

#include "SerialLine.h"

const char* Rfc2217ErrorName(uint32_t error) {
    switch (error) {
    case rfcBadAddress: return "not an rfc2217://HOST:PORT address";
    case rfcServerClosed: return "the server closed the connection";
    case rfcConnectTimeout: return "no connection within the time-out";
    case rfcNegotiationRefused: return "the server refused COM-port control or binary transmission";
    case rfcNegotiationTimeout: return "the server did not finish the option negotiation";
    case rfcAckTimeout: return "the server did not acknowledge a setting";
    case rfcAckMismatch: return "the server applied another value than the one asked for";
    default: return nullptr;
    }
}

uint32_t LineErrorsOfLineState(uint8_t lineState) {
    struct TBit {
        uint8_t State;
        uint32_t Error;
    };
    static const TBit bits[] = {
        {rfcLineStateOverrun, sleOverrun},
        {rfcLineStateParity, sleParity},
        {rfcLineStateFraming, sleFraming},
    };
    // Several bits may be set at once: 0x06 matches the overrun and parity rows and gives
    // sleOverrun | sleParity. Bits without a row add nothing.
    uint32_t errors = 0;
    for (const TBit& bit : bits)
        if (lineState & bit.State) errors |= bit.Error;
    return errors;
}
