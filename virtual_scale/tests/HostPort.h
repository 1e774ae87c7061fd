// The host's side of the pty for end-to-end tests: opens the slave like a serial port,
// switches mark/space parity the way a host driver does, and runs whole exchanges.
// Threading: one test thread per instance.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "UniqueFd.h"

namespace NVirtualScale {

using TBytes = std::vector<std::uint8_t>;

class THostPort {
public:
    enum class TParityMode { Mark, Space, None };

    explicit THostPort(const std::string& slavePath);  // throws std::system_error

    void SetParity(TParityMode mode);
    void Write(const TBytes& bytes);
    // Reads until `count` bytes came or `timeoutMs` of silence passed; returns what came.
    TBytes Read(std::size_t count, int timeoutMs);
    // True once the scale side has gone (the pty master was closed).
    bool Gone() const { return HungUp; }

private:
    TUniqueFd Fd;
    bool HungUp = false;
};

struct THostExchange {
    std::uint8_t Address = 1;
    std::uint8_t Command = 9;
    bool Header = false;
    std::uint16_t Goods = 0;
    std::uint8_t Sub = 0;
    TBytes WriteData;            // for write commands
    std::size_t ReadLength = 0;  // for read commands
};

struct THostResult {
    bool Ok = false;
    TBytes Received;  // every byte the scale sent, in order
    TBytes Data;      // the read record
};

// Runs one exchange as a host would, giving up after `stepTimeoutMs` of silence at any step
// or at the first wrong handshake byte.
THostResult RunHostExchange(THostPort& port, const THostExchange& exchange, int stepTimeoutMs = 800);

}  // namespace NVirtualScale
