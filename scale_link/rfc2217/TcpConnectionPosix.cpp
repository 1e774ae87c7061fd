/*
 * Runs one TCP connection over non-blocking POSIX sockets. Each call that can wait turns its
 * time-out into an absolute deadline on the monotonic clock, tries the system call first and
 * sleeps in poll or ppoll only when the kernel has nothing to give, so interrupted or partial
 * steps do not extend the time. The descriptor has one owner: Connect hands it to the object, a
 * move passes it on, and Reset closes it. Send and Receive leave the descriptor open when they
 * fail, so the caller decides when to close.
 */
#include "TcpConnection.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "Rfc2217LineErrors.h"

namespace {

// Rounds up, so 1 microsecond left still waits 1 ms instead of spinning with a zero time-out. It
// never goes negative, which poll would take as waiting without limit.
int MsLeft(uint64_t deadlineUs) {
    const uint64_t now = MonotonicMicros();
    return now >= deadlineUs ? 0 : int((deadlineUs - now + 999) / 1000);
}

TLineResult Errno() { return TLineResult::Failure(uint32_t(errno)); }

// One address, non-blocking, until it connects or the deadline passes.
TLineResult ConnectOne(const addrinfo& address, uint64_t deadlineUs, int& fd) {
    // The descriptor goes out through fd even when a later step fails; Connect closes it then.
    fd = ::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, address.ai_protocol);
    if (fd < 0) return Errno();
    if (::connect(fd, address.ai_addr, address.ai_addrlen) == 0) return TLineResult::Success();
    if (errno != EINPROGRESS) return Errno();
    pollfd one{fd, POLLOUT, 0};
    int ready;
    // The time left is computed anew on each turn, so signals cannot stretch the wait.
    do ready = ::poll(&one, 1, MsLeft(deadlineUs));
    while (ready < 0 && errno == EINTR);
    if (ready < 0) return Errno();
    if (ready == 0) return TLineResult::Failure(rfcConnectTimeout);
    // Readiness says only that the attempt has ended. SO_ERROR tells how: 0 for connected,
    // otherwise the error number, such as ECONNREFUSED.
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return Errno();
    return error == 0 ? TLineResult::Success() : TLineResult::Failure(uint32_t(error));
}

}  // namespace

uint64_t MonotonicMicros() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000u + uint64_t(now.tv_nsec) / 1000u;
}

TTcpConnection::~TTcpConnection() { Reset(-1); }

TTcpConnection::TTcpConnection(TTcpConnection&& other) noexcept : Handle(other.Handle) { other.Handle = -1; }

TTcpConnection& TTcpConnection::operator=(TTcpConnection&& other) noexcept {
    if (this != &other) {
        Reset(other.Handle);
        other.Handle = -1;
    }
    return *this;
}

// Closes the handle held so far and takes ownership of the new one, or of none for -1.
void TTcpConnection::Reset(intptr_t handle) {
    if (Handle >= 0) ::close(int(Handle));
    Handle = handle;
}

bool TTcpConnection::IsOpen() const { return Handle >= 0; }
void TTcpConnection::Close() { Reset(-1); }

TLineResult TTcpConnection::Connect(const std::string& host, uint16_t port, uint32_t timeoutMs, TTcpConnection& out) {
    out.Close();
    const uint64_t deadline = MonotonicMicros() + uint64_t(timeoutMs) * 1000u;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const int resolved = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    // The resolver's own codes are not errno values, so all but EAI_SYSTEM are reported as an
    // unreachable host.
    if (resolved != 0) return TLineResult::Failure(resolved == EAI_SYSTEM ? uint32_t(errno) : uint32_t(EHOSTUNREACH));
    // Remains the answer when no time is left for even the first address.
    TLineResult result = TLineResult::Failure(rfcConnectTimeout);
    // The addresses share one deadline: if the first is refused after 300 of 1000 ms, the next has
    // at most 700. When all fail, the error of the last one tried is returned.
    for (const addrinfo* address = found; address && MsLeft(deadline) > 0; address = address->ai_next) {
        int fd = -1;
        result = ConnectOne(*address, deadline, fd);
        if (result) {
            out.Reset(fd);
            break;
        }
        if (fd >= 0) ::close(fd);
    }
    ::freeaddrinfo(found);
    if (!result) return result;
    // Every handshake byte and setting is a small write that must not wait for Nagle's algorithm.
    const int on = 1;
    if (::setsockopt(int(out.Handle), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0) {
        // Errno must be read before Close, whose system call may overwrite it.
        result = Errno();
        out.Close();
    }
    return result;
}

TLineResult TTcpConnection::Send(const uint8_t* bytes, size_t count, uint32_t timeoutMs) {
    if (Handle < 0) return TLineResult::Failure(rfcServerClosed);
    const uint64_t deadline = MonotonicMicros() + uint64_t(timeoutMs) * 1000u;
    size_t sent = 0;
    while (sent < count) {
        // MSG_NOSIGNAL turns a write to a broken connection into an EPIPE error; otherwise SIGPIPE
        // would by default end the process.
        const ssize_t n = ::send(int(Handle), bytes + sent, count - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return Errno();
        // The socket's buffer is full: wait for room, then send the rest. A failure here may come
        // after part of the bytes has gone out.
        pollfd one{int(Handle), POLLOUT, 0};
        const int ready = ::poll(&one, 1, MsLeft(deadline));
        if (ready < 0 && errno != EINTR) return Errno();
        if (ready == 0) return TLineResult::Failure(ETIMEDOUT);
    }
    return TLineResult::Success();
}

TLineResult TTcpConnection::Receive(uint8_t* buffer, size_t capacity, uint64_t timeoutUs, size_t& got) {
    got = 0;
    if (Handle < 0) return TLineResult::Failure(rfcServerClosed);
    const uint64_t deadline = MonotonicMicros() + timeoutUs;
    for (;;) {
        const ssize_t n = ::recv(int(Handle), buffer, capacity, 0);
        // Zero from recv means that the server has ended its side. The capacity must be above 0,
        // as an empty request would return 0 too.
        if (n == 0) return TLineResult::Failure(rfcServerClosed);
        if (n > 0) {
            got = size_t(n);
            // ser2net writes with Nagle's algorithm on: a delayed ACK from this side would hold
            // its next small write 40 ms. The kernel clears the flag now and then: set it again.
            const int on = 1;
            ::setsockopt(int(Handle), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
            return TLineResult::Success();
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return Errno();
        const uint64_t now = MonotonicMicros();
        if (now >= deadline) return TLineResult::Success();
        const uint64_t wait = deadline - now;
        // ppoll takes nanoseconds, so short waits keep their microseconds: 1500000 us becomes 1 s
        // and 500000000 ns.
        const timespec waitFor{time_t(wait / 1000000u), long(wait % 1000000u) * 1000};
        pollfd one{int(Handle), POLLIN, 0};
        // After data, a time-out or a signal the loop tries recv once more, and only then does the
        // deadline end the call with got = 0.
        if (::ppoll(&one, 1, &waitFor, nullptr) < 0 && errno != EINTR) return Errno();
    }
}
