// The test's client of a network serial server: one TCP connection on the loopback with
// TCP_NODELAY, driven through the scale link's RFC 2217 codec (Rfc2217.h). It answers the
// server's option negotiation as it reads, keeps the data bytes in order and the server's
// acknowledgements apart. Threading: one test thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "Rfc2217.h"
#include "UniqueFd.h"

namespace NRfc2217Test {

using TBytes = std::vector<uint8_t>;

class TNetworkLine {
public:
    // Connects to 127.0.0.1:port, trying until `startMs` have passed (the server is starting),
    // and sends the client's opening. Throws std::runtime_error when no connection came.
    TNetworkLine(uint16_t port, int startMs);

    // Reads until the server has agreed to the COM-port option and binary both ways, or has
    // refused one, or `timeoutMs` have passed; true when agreed.
    bool Negotiate(int timeoutMs);
    const TRfc2217Decoder& Decoder() const { return Codec; }

    void Send(const TBytes& wireBytes);  // as they are (already encoded)
    void SendData(const TBytes& data);   // 0xFF doubled
    // Waits up to `timeoutMs` for the acknowledgement of `command` (earlier ones of other
    // commands stay queued); false when none came.
    bool WaitAck(TComPortCommand command, int timeoutMs, TRfc2217Step* ack = nullptr);
    // A parity setting, acknowledged: the time from the send to the acknowledgement, in ms, or
    // a negative number when none came within `timeoutMs` or it named another parity.
    double SetParity(TRfcParity parity, int timeoutMs);
    // Data bytes until `count` came or `silenceMs` passed without a byte.
    TBytes ReadData(size_t count, int silenceMs);
    // Everything but data and acknowledgements that the server sent so far (notifications,
    // options, signature, malformed), for a look when a test fails.
    std::string Events() const;

private:
    bool Pump(int timeoutMs);  // one poll and read; false on time-out or a closed connection

    NVirtualScale::TUniqueFd Socket;
    TRfc2217Decoder Codec;
    std::deque<uint8_t> Inbox;
    std::vector<TRfc2217Step> Acks;
    std::vector<TRfc2217Step> Others;
};

}  // namespace NRfc2217Test
