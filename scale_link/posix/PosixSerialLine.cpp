#include "PosixSerialLine.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "FileDescriptor.h"
#include "LineCounters.h"
#include "PosixLineSettings.h"

namespace {

using TClock = std::chrono::steady_clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// One byte at 9600 baud with a parity bit: 11 bits.
constexpr microseconds ByteTime(1146);

// What a write (or the drain of bytes already written) of n bytes may take: the Win32 line's
// write time-outs, 4 ms per byte and 250 ms more.
TClock::time_point WriteDeadline(uint32_t bytes) { return TClock::now() + milliseconds(4 * int64_t(bytes) + 250); }

// Left until `deadline` in whole ms, rounded up: a poll never wakes before it.
int MsUntil(TClock::time_point deadline) {
    const auto left = deadline - TClock::now();
    if (left <= TClock::duration::zero()) return 0;
    return int(std::chrono::ceil<milliseconds>(left).count());
}

TLineResult Errno() { return TLineResult::Failure(uint32_t(errno)); }

// Unix 98 pty slaves (/dev/pts/N) are character majors 136 to 143.
bool IsPtySlave(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode)) return false;
    const unsigned int kind = major(status.st_rdev);
    return kind >= 136 && kind <= 143;
}

class TPosixSerialLine final : public ISerialLine {
public:
    explicit TPosixSerialLine(TFileDescriptor fd) : Fd(std::move(fd)), PtySlave(IsPtySlave(Fd.Get())) {}

    TLineResult SetLineState() override;
    TLineResult SetParity(TSerialParity parity) override;
    TLineResult Write(const uint8_t* bytes, uint32_t count) override;
    TLineResult Read(uint8_t* buffer, uint32_t wanted, uint32_t sliceMs, uint32_t gapMs, uint32_t& got) override;
    TLineResult Query(uint32_t& queued, uint32_t& lineErrors) override;
    TLineResult Purge(bool input, bool output) override;
    void Close() override { Fd.Reset(); }  // every call then fails with EBADF

private:
    TLineResult WaitFor(short events, TClock::time_point deadline, bool& ready);
    TLineResult DrainOutput();
    TLineResult Alive();

    TFileDescriptor Fd;
    // A pty clears PARENB whatever is asked (ParityTaken).
    const bool PtySlave;
    // The parity last written and read back, compared before every switch: a pty answers EINVAL
    // to the parity it already has (glibc's tcsetattr reads the mode back and misses PARENB).
    // Not known after a switch that failed: the next one is written whatever it is.
    bool ParityKnown = false;
    TSerialParity Parity = TSerialParity::None;
    TLineCounters Counters;  // the driver's error counts at the last query
};

// Polls until `events` or the deadline; ready says which. A hung-up device (its other side
// gone) fails at once: its poll reports POLLHUP or POLLERR without waiting.
TLineResult TPosixSerialLine::WaitFor(short events, TClock::time_point deadline, bool& ready) {
    for (;;) {
        pollfd one{Fd.Get(), events, 0};
        const int n = ::poll(&one, 1, MsUntil(deadline));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Errno();
        if (one.revents & POLLNVAL) return TLineResult::Failure(EBADF);
        if (one.revents & (POLLHUP | POLLERR)) return TLineResult::Failure(EIO);
        ready = n > 0;
        return TLineResult::Success();
    }
}

// For the calls that have nothing to do: whether the device still answers.
TLineResult TPosixSerialLine::Alive() {
    bool ready = false;
    return WaitFor(POLLIN, TClock::now(), ready);
}

TLineResult TPosixSerialLine::SetLineState() {
    termios mode{};
    if (::tcgetattr(Fd.Get(), &mode) != 0) return Errno();
    ApplyScaleTermios(mode);
    ParityKnown = false;
    if (::tcsetattr(Fd.Get(), TCSANOW, &mode) != 0) return Errno();
    termios taken{};
    if (::tcgetattr(Fd.Get(), &taken) != 0) return Errno();
    if (!ScaleTermiosTaken(taken) || !ParityTaken(taken, TSerialParity::None, PtySlave))
        return TLineResult::Failure(EINVAL);
    ParityKnown = true;
    Parity = TSerialParity::None;
    // A pty has no modem lines (ENOTTY), and neither has a UART wired without them (EINVAL).
    int lines = TIOCM_DTR | TIOCM_RTS;
    if (::ioctl(Fd.Get(), TIOCMBIS, &lines) != 0 && errno != ENOTTY && errno != EINVAL) return Errno();
    // The errors from here on count; what the driver counted before is not this line's.
    ReadLineCounters(Fd.Get(), Counters);
    return TLineResult::Success();
}

// Until the driver has sent what was written: bytes still queued would go with the new parity.
// Bounded like a write of them; a pty keeps none.
TLineResult TPosixSerialLine::DrainOutput() {
    int queued = 0;
    if (::ioctl(Fd.Get(), TIOCOUTQ, &queued) != 0) return Errno();
    const TClock::time_point deadline = WriteDeadline(queued > 0 ? uint32_t(queued) : 0);
    while (queued > 0) {
        if (TClock::now() >= deadline) return TLineResult::Failure(ETIMEDOUT);
        std::this_thread::sleep_for(ByteTime * queued);
        if (::ioctl(Fd.Get(), TIOCOUTQ, &queued) != 0) return Errno();
    }
    return TLineResult::Success();
}

TLineResult TPosixSerialLine::SetParity(TSerialParity parity) {
    termios mode{};
    if (::tcgetattr(Fd.Get(), &mode) != 0) return Errno();  // a vanished device fails here too
    if (ParityKnown && Parity == parity) return TLineResult::Success();
    const TLineResult drained = DrainOutput();
    if (!drained) return drained;
    ParityKnown = false;
    ApplyParity(mode, parity);
    // EINVAL may be a pty's answer to a parity it has already; the mode read back decides.
    if (::tcsetattr(Fd.Get(), TCSANOW, &mode) != 0 && errno != EINVAL) return Errno();
    termios taken{};
    if (::tcgetattr(Fd.Get(), &taken) != 0) return Errno();
    // A driver without mark and space clears CMSPAR; one without parity, PARENB.
    if (!ParityTaken(taken, parity, PtySlave)) return TLineResult::Failure(EINVAL);
    ParityKnown = true;
    Parity = parity;
    return TLineResult::Success();
}

TLineResult TPosixSerialLine::Write(const uint8_t* bytes, uint32_t count) {
    if (count == 0) return Alive();
    const TClock::time_point deadline = WriteDeadline(count);
    uint32_t sent = 0;
    while (sent < count) {
        const ssize_t n = ::write(Fd.Get(), bytes + sent, count - sent);
        if (n > 0) {
            sent += uint32_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return Errno();
        bool ready = false;
        const TLineResult waited = WaitFor(POLLOUT, deadline, ready);
        if (!waited) return waited;
        if (!ready) return TLineResult::Failure(ETIMEDOUT);
    }
    return TLineResult::Success();
}

// A read ends when `wanted` bytes have come, when the slice is over, or a gap after the last
// byte that came (the Win32 line's interval and total time-outs).
TLineResult TPosixSerialLine::Read(uint8_t* buffer, uint32_t wanted, uint32_t sliceMs, uint32_t gapMs,
                                   uint32_t& got) {
    got = 0;
    if (wanted == 0) return Alive();
    const TClock::time_point sliceEnd = TClock::now() + milliseconds(sliceMs);
    TClock::time_point deadline = sliceEnd;
    bool polledReady = false;
    for (;;) {
        const ssize_t n = ::read(Fd.Get(), buffer + got, wanted - got);
        if (n > 0) {
            got += uint32_t(n);
            if (got == wanted) return TLineResult::Success();
            const TClock::time_point gapEnd = TClock::now() + milliseconds(gapMs);
            deadline = gapEnd < sliceEnd ? gapEnd : sliceEnd;
            polledReady = false;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return Errno();
        // Nothing from a device that polled readable: its end of file, the other side gone.
        if (n == 0 && polledReady) return TLineResult::Failure(EIO);
        const TLineResult waited = WaitFor(POLLIN, deadline, polledReady);
        if (!waited) return waited;
        if (!polledReady) return TLineResult::Success();
    }
}

TLineResult TPosixSerialLine::Query(uint32_t& queued, uint32_t& lineErrors) {
    queued = 0;
    lineErrors = 0;
    int count = 0;
    if (::ioctl(Fd.Get(), FIONREAD, &count) != 0) return Errno();
    queued = count > 0 ? uint32_t(count) : 0;
    TLineCounters now = Counters;
    if (ReadLineCounters(Fd.Get(), now)) {
        lineErrors = LineErrorsBetween(Counters, now);
        Counters = now;
    }
    return TLineResult::Success();
}

TLineResult TPosixSerialLine::Purge(bool input, bool output) {
    if (!input && !output) return Alive();
    const int queues = input && output ? TCIOFLUSH : input ? TCIFLUSH : TCOFLUSH;
    if (::tcflush(Fd.Get(), queues) != 0) return Errno();
    return TLineResult::Success();
}

}  // namespace

std::string PosixPortPath(int32_t portNumber) {
    if (portNumber < 1) return "";
    return "/dev/ttyS" + std::to_string(portNumber - 1);
}

std::unique_ptr<ISerialLine> OpenPosixSerialLine(const std::string& path, TLineResult& result) {
    TFileDescriptor fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.Valid()) {
        result = Errno();
        return nullptr;
    }
    if (!::isatty(fd.Get())) {
        result = TLineResult::Failure(ENOTTY);
        return nullptr;
    }
    result = TLineResult::Success();
    return std::make_unique<TPosixSerialLine>(std::move(fd));
}
