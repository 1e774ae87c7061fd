/*
 * Plays the host's end of a serial line on a pty slave. The constructor puts the line in raw mode,
 * then RunHostExchange sends address, command, optional header and data, checking handshake bytes
 * between steps. HungUp links the calls: a failed Write or Read sets it, nothing here resets it,
 * and from then on Read returns empty without waiting.
 */
#include "HostPort.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace NVirtualScale {

THostPort::THostPort(const std::string& slavePath)
    : Fd(::open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {
    if (!Fd.Valid()) throw std::system_error(errno, std::generic_category(), "open " + slavePath);
    termios mode{};
    ::tcgetattr(Fd.Get(), &mode);
    // Without raw mode the terminal layer would echo bytes, translate line ends and hold input
    // back until a newline, which corrupts binary traffic.
    cfmakeraw(&mode);
    cfsetispeed(&mode, B9600);
    cfsetospeed(&mode, B9600);
    ::tcsetattr(Fd.Get(), TCSANOW, &mode);
    ::tcflush(Fd.Get(), TCIOFLUSH);
}

void THostPort::SetParity(TParityMode mode) {
    termios t{};
    ::tcgetattr(Fd.Get(), &t);
    // All three flags are cleared first, otherwise PARODD would survive a change from Mark to
    // Space. With CMSPAR set, PARODD selects mark and its absence space.
    t.c_cflag &= ~(PARENB | PARODD | CMSPAR);
    if (mode == TParityMode::Mark) t.c_cflag |= PARENB | CMSPAR | PARODD;
    if (mode == TParityMode::Space) t.c_cflag |= PARENB | CMSPAR;
    ::tcsetattr(Fd.Get(), TCSANOW, &t);
}

void THostPort::Write(const TBytes& bytes) {
    if (::write(Fd.Get(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) HungUp = true;
}

TBytes THostPort::Read(std::size_t count, int timeoutMs) {
    TBytes got;
    while (got.size() < count && !HungUp) {
        pollfd one{Fd.Get(), POLLIN, 0};
        // The timeout restarts after every chunk, so it limits silence and not the total duration.
        if (::poll(&one, 1, timeoutMs) <= 0) break;
        std::uint8_t buffer[512];
        // Capped at what is still wanted, so later bytes stay queued for the next Read.
        const ssize_t n = ::read(Fd.Get(), buffer, std::min(sizeof buffer, count - got.size()));
        if (n > 0) {
            got.insert(got.end(), buffer, buffer + n);
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            // EAGAIN and EINTR just lead to another poll; end of file or another error ends the
            // session.
            HungUp = true;
        }
    }
    return got;
}

THostResult RunHostExchange(THostPort& port, const THostExchange& exchange, int stepTimeoutMs) {
    THostResult result;
    auto expect = [&](std::uint8_t value) {
        const TBytes got = port.Read(1, stepTimeoutMs);
        // Stored before the comparison, so a wrong byte still shows up in Received.
        result.Received.insert(result.Received.end(), got.begin(), got.end());
        return got.size() == 1 && got[0] == value;
    };
    port.SetParity(THostPort::TParityMode::Mark);
    port.Write({exchange.Address});
    if (!expect(0x77)) return result;
    // TCSANOW applies at once, so the switch waits until the address has been acknowledged.
    port.SetParity(THostPort::TParityMode::Space);
    port.Write({exchange.Command});
    if (!expect(0x01)) return result;
    if (exchange.Header) {
        // Goods goes low byte first: 0x1234 is sent as 34 12, then Sub.
        port.Write(
            {static_cast<std::uint8_t>(exchange.Goods), static_cast<std::uint8_t>(exchange.Goods >> 8), exchange.Sub});
        if (!expect(0x01)) return result;
    }
    if (!exchange.WriteData.empty()) port.Write(exchange.WriteData);
    if (exchange.ReadLength > 0) {
        result.Data = port.Read(exchange.ReadLength, stepTimeoutMs);
        result.Received.insert(result.Received.end(), result.Data.begin(), result.Data.end());
        if (result.Data.size() != exchange.ReadLength) return result;
    }
    result.Ok = expect(0x10);
    return result;
}

}  // namespace NVirtualScale
