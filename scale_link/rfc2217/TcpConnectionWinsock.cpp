// Winsock 2 as Windows XP SP3 has it: WSAStartup, getaddrinfo, a non-blocking socket and select.
// Each open connection holds one WSAStartup of its own, given back when it closes.
#include "TcpConnection.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include "Rfc2217LineErrors.h"

namespace {

TLineResult SocketError() { return TLineResult::Failure(uint32_t(WSAGetLastError())); }

// Splits the time because tv_usec must stay below one million: 1500000 us becomes 1 s and 500000
// us.
timeval TimevalOf(uint64_t us) {
    timeval out;
    out.tv_sec = long(us / 1000000u);
    out.tv_usec = long(us % 1000000u);
    return out;
}

// Stops at 0, since the unsigned subtraction would wrap to a huge wait once the deadline has
// passed.
uint64_t UsLeft(uint64_t deadlineUs) {
    const uint64_t now = MonotonicMicros();
    return now >= deadlineUs ? 0 : deadlineUs - now;
}

// Waits until the socket can be written (a connect has ended, room to send) or read, or the
// time-out; 1 ready, 0 time-out, -1 error (WSAGetLastError).
int WaitReady(SOCKET socket, bool forWrite, uint64_t timeoutUs) {
    fd_set ready, failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(socket, &ready);
    FD_SET(socket, &failed);  // a refused connect shows here, not as writable
    timeval wait = TimevalOf(timeoutUs);
    // Winsock ignores the first argument. A socket in the failed set also counts as ready, so the
    // caller learns the outcome from its next call on the socket.
    const int n = ::select(0, forWrite ? nullptr : &ready, forWrite ? &ready : nullptr, &failed, &wait);
    return n == SOCKET_ERROR ? -1 : n > 0 ? 1 : 0;
}

TLineResult ConnectOne(const addrinfo& address, uint64_t deadlineUs, SOCKET& socket) {
    // The socket goes out through the reference even when a later step fails; Connect closes it
    // then.
    socket = ::socket(address.ai_family, address.ai_socktype, address.ai_protocol);
    if (socket == INVALID_SOCKET) return SocketError();
    u_long nonBlocking = 1;
    if (::ioctlsocket(socket, FIONBIO, &nonBlocking) != 0) return SocketError();
    if (::connect(socket, address.ai_addr, int(address.ai_addrlen)) == 0) return TLineResult::Success();
    // On a non-blocking socket this error means that the connect is under way; any other is final.
    if (WSAGetLastError() != WSAEWOULDBLOCK) return SocketError();
    const int ready = WaitReady(socket, true, UsLeft(deadlineUs));
    if (ready < 0) return SocketError();
    if (ready == 0) return TLineResult::Failure(rfcConnectTimeout);
    // WaitReady reports a refused connect as ready too, so SO_ERROR decides between success and
    // the error number.
    int error = 0;
    int length = sizeof error;
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0) return SocketError();
    return error == 0 ? TLineResult::Success() : TLineResult::Failure(uint32_t(error));
}

}  // namespace

uint64_t MonotonicMicros() {
    LARGE_INTEGER frequency, now;
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&now);
    const uint64_t ticks = uint64_t(now.QuadPart), perSecond = uint64_t(frequency.QuadPart);
    // Whole seconds and the remainder are converted apart, because ticks * 1000000 would overflow
    // 64 bits after about 21 days at 10 MHz. With 25 ticks at 10 per second: 2 * 1000000 + 5 *
    // 1000000 / 10 = 2500000.
    return ticks / perSecond * 1000000u + ticks % perSecond * 1000000u / perSecond;
}

TTcpConnection::~TTcpConnection() { Reset(-1); }

// The connection's WSAStartup moves along with the handle: the emptied source closes nothing and
// calls no WSACleanup.
TTcpConnection::TTcpConnection(TTcpConnection&& other) noexcept : Handle(other.Handle) { other.Handle = -1; }

TTcpConnection& TTcpConnection::operator=(TTcpConnection&& other) noexcept {
    if (this != &other) {
        Reset(other.Handle);
        other.Handle = -1;
    }
    return *this;
}

// Expects a handle that already has its own WSAStartup, since the next Reset gives one back with
// it.
void TTcpConnection::Reset(intptr_t handle) {
    if (Handle != -1) {
        ::closesocket(SOCKET(Handle));
        ::WSACleanup();  // the WSAStartup that Connect took for this connection
    }
    Handle = handle;
}

bool TTcpConnection::IsOpen() const { return Handle != -1; }
void TTcpConnection::Close() { Reset(-1); }

TLineResult TTcpConnection::Connect(const std::string& host, uint16_t port, uint32_t timeoutMs, TTcpConnection& out) {
    out.Close();
    WSADATA data;
    // Must come before any other Winsock call, the name lookup included. It returns its error
    // directly, as WSAGetLastError cannot be used before it has succeeded.
    const int started = ::WSAStartup(MAKEWORD(2, 2), &data);
    if (started != 0) return TLineResult::Failure(uint32_t(started));
    const uint64_t deadline = MonotonicMicros() + uint64_t(timeoutMs) * 1000u;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const int resolved = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (resolved != 0) {
        ::WSACleanup();
        return TLineResult::Failure(uint32_t(resolved));
    }
    // Remains the answer when no time is left for even the first address.
    TLineResult result = TLineResult::Failure(rfcConnectTimeout);
    SOCKET connected = INVALID_SOCKET;
    // The addresses share one deadline, so a slow one leaves less time for those after it. When
    // all fail, the error of the last one tried is returned.
    for (const addrinfo* address = found; address && UsLeft(deadline) > 0; address = address->ai_next) {
        SOCKET socket = INVALID_SOCKET;
        result = ConnectOne(*address, deadline, socket);
        if (result) {
            connected = socket;
            break;
        }
        if (socket != INVALID_SOCKET) ::closesocket(socket);
    }
    ::freeaddrinfo(found);
    // No connection owns the WSAStartup yet, so this path gives it back by hand, as the failed
    // lookup above does.
    if (!result) {
        ::WSACleanup();
        return result;
    }
    // From here on the object owns both the socket and the WSAStartup, and Close releases the two
    // together. Nothing is overwritten, because out was closed at the start.
    out.Handle = intptr_t(connected);
    // Every handshake byte and setting is a small write that must not wait for Nagle's algorithm.
    const BOOL on = TRUE;
    if (::setsockopt(connected, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on) != 0) {
        // The error is read before Close, whose Winsock calls may replace it.
        result = SocketError();
        out.Close();
    }
    return result;
}

TLineResult TTcpConnection::Send(const uint8_t* bytes, size_t count, uint32_t timeoutMs) {
    if (Handle == -1) return TLineResult::Failure(rfcServerClosed);
    const uint64_t deadline = MonotonicMicros() + uint64_t(timeoutMs) * 1000u;
    size_t sent = 0;
    while (sent < count) {
        // May take only part of the bytes; the loop goes on from sent until all are handed over.
        const int n = ::send(SOCKET(Handle), reinterpret_cast<const char*>(bytes + sent), int(count - sent), 0);
        if (n > 0) {
            sent += size_t(n);
            continue;
        }
        if (n == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK) return SocketError();
        // The socket's buffer is full: wait for room within what is left of the time-out. A
        // failure here may come after part of the bytes has gone out.
        const int ready = WaitReady(SOCKET(Handle), true, UsLeft(deadline));
        if (ready < 0) return SocketError();
        if (ready == 0) return TLineResult::Failure(WSAETIMEDOUT);
    }
    return TLineResult::Success();
}

TLineResult TTcpConnection::Receive(uint8_t* buffer, size_t capacity, uint64_t timeoutUs, size_t& got) {
    got = 0;
    if (Handle == -1) return TLineResult::Failure(rfcServerClosed);
    const uint64_t deadline = MonotonicMicros() + timeoutUs;
    for (;;) {
        // Reading comes before any wait, so a time-out of 0 still takes bytes that have already
        // arrived.
        const int n = ::recv(SOCKET(Handle), reinterpret_cast<char*>(buffer), int(capacity), 0);
        if (n == 0) return TLineResult::Failure(rfcServerClosed);
        if (n > 0) {
            got = size_t(n);
            return TLineResult::Success();
        }
        if (WSAGetLastError() != WSAEWOULDBLOCK) return SocketError();
        const uint64_t left = UsLeft(deadline);
        if (left == 0) return TLineResult::Success();
        // A time-out is no error here: the loop tries recv once more, then the passed deadline
        // ends the call with got = 0.
        if (WaitReady(SOCKET(Handle), false, left) < 0) return SocketError();
    }
}
