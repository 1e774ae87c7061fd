// What the network line reports besides the system's error numbers: its own error numbers for a
// server that refuses or does not answer the protocol, and the line errors that the server's
// line-state notifications carry. Pure.
#pragma once
#include <cstdint>

// Application-defined numbers (bit 29 set, which Windows reserves for them), so never one of
// the system's.
enum TRfc2217LineError : uint32_t {
    rfcBadAddress = 0x22170001,         // not "rfc2217://HOST:PORT"
    rfcServerClosed = 0x22170002,       // the server closed the connection
    rfcConnectTimeout = 0x22170003,     // no connection within the time-out
    rfcNegotiationRefused = 0x22170004, // the server refused the COM-port option or binary mode
    rfcNegotiationTimeout = 0x22170005, // the server did not finish the option negotiation
    rfcAckTimeout = 0x22170006,         // a setting was not acknowledged in time
    rfcAckMismatch = 0x22170007,        // a setting was acknowledged with another value
};

// A short English name of one of the numbers above for diagnostics; nullptr for any other.
const char* Rfc2217ErrorName(uint32_t error);

// RFC 2217's line-state bits (NOTIFY-LINESTATE) that are line errors.
constexpr uint8_t rfcLineStateOverrun = 0x02;
constexpr uint8_t rfcLineStateParity = 0x04;
constexpr uint8_t rfcLineStateFraming = 0x08;
// The mask the line asks the server to notify: the three errors only (no data-ready or
// shift-register changes, which would come with every byte).
constexpr uint8_t rfcLineStateErrorMask = rfcLineStateOverrun | rfcLineStateParity | rfcLineStateFraming;

// The line errors (TSerialLineError, or-ed) a line-state value reports.
uint32_t LineErrorsOfLineState(uint8_t lineState);
