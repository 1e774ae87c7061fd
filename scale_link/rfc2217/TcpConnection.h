// The socket edge of the network line: one TCP connection to a network serial server, with a
// time-out on every call, and the monotonic clock the line times itself by. Two implementations
// of this one header: POSIX sockets (TcpConnectionPosix.cpp) and Winsock 2 (TcpConnectionWinsock.cpp,
// functions that Windows XP SP3 has); CMake compiles the one of its platform.
//
// Every call returns at once or within its own time-out; none retries. A failure carries the
// system's error number (errno; WSAGetLastError), or rfcServerClosed for a connection the
// server has closed.
//
// Threading: a connection belongs to one thread at a time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "SerialLine.h"

class TTcpConnection {
public:
    TTcpConnection() = default;
    ~TTcpConnection();
    TTcpConnection(TTcpConnection&& other) noexcept;
    TTcpConnection& operator=(TTcpConnection&& other) noexcept;
    TTcpConnection(const TTcpConnection&) = delete;
    TTcpConnection& operator=(const TTcpConnection&) = delete;

    // Resolves `host` (a name or an address literal) and connects to its addresses in turn
    // until one takes the connection or `timeoutMs` have passed, with TCP_NODELAY on. On
    // failure `out` stays closed. Blocks at most timeoutMs beyond the name's resolution.
    static TLineResult Connect(const std::string& host, uint16_t port, uint32_t timeoutMs, TTcpConnection& out);

    bool IsOpen() const;
    // Sends all `count` bytes, or fails when the server has not taken them within `timeoutMs`.
    TLineResult Send(const uint8_t* bytes, size_t count, uint32_t timeoutMs);
    // Waits up to `timeoutUs` microseconds (0: only looks) for bytes and takes up to `capacity`
    // of them; got = 0 after a time-out. A closed connection is a failure, not zero bytes.
    TLineResult Receive(uint8_t* buffer, size_t capacity, uint64_t timeoutUs, size_t& got);
    void Close();

private:
    void Reset(intptr_t handle);
    intptr_t Handle = -1;  // a file descriptor or a SOCKET; -1 is INVALID_SOCKET too
};

// A monotonic clock in microseconds (CLOCK_MONOTONIC; the performance counter).
uint64_t MonotonicMicros();
