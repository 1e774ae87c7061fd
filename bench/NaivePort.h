// The naive reference: the scale's protocol driven the way integrators often write it, a plain
// synchronous port with polling reads and a fixed Sleep(10) whenever an awaited byte is not
// there yet, the parity switched with SetCommState before each byte that needs the other one.
// Also serves the clock pairing with the virtual scale, there with a spinning read instead of
// the sleep, so the round trip is as short as the host can make it.
//
// Threading: one thread. Errors: the constructor throws std::runtime_error when the port does
// not open; an exchange answers false on a wrong byte or 800 ms of silence.
#pragma once
#include <windows.h>
#include <cstdint>
#include "Owners.h"

namespace NBench {

class TNaivePort {
public:
    explicit TNaivePort(int comPort);
    ~TNaivePort() = default;
    TNaivePort(const TNaivePort&) = delete;
    TNaivePort& operator=(const TNaivePort&) = delete;

    // One whole exchange: address, command, for commands 5 and 6 the header (goods number,
    // sub-record), then `length` bytes written from or read into `data`, then the end byte.
    bool Exchange(std::uint8_t scale, std::uint8_t command, int goods, int sub, std::uint8_t* data, int length,
                  bool write);

    // A weight read whose address round trip is timed: sentUs just before the address byte is
    // written, ackUs just after its ack has been read (spinning, no sleep).
    bool TimedWeight(std::uint8_t scale, std::int64_t& sentUs, std::int64_t& ackUs);

private:
    bool Await(std::uint8_t* buffer, int count, bool spin);
    bool AwaitByte(std::uint8_t expected, bool spin);
    void Write(const std::uint8_t* bytes, int count);
    void SetParity(BYTE parity);

    TFileHandle Handle;
};

}  // namespace NBench
