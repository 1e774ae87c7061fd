#include "Pty.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <stdlib.h>
#include <termios.h>

#include <system_error>

namespace NVirtualScale {

namespace {

[[noreturn]] void ThrowErrno(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

// Runs in the forked helper: only async-signal-safe calls, then _exit.
// Writes a byte to `ready` once it holds the slave, so that the slave's opens are all done when
// the pty's constructor returns (the open gate may be watching from then on).
[[noreturn]] void RunCttyGuard(const char* slavePath, int pipeRead, int ready) {
    ::signal(SIGHUP, SIG_IGN);
    ::signal(SIGINT, SIG_IGN);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Drop every inherited fd but the pipe, above all the master: the unplug must really close it.
    if (::dup2(pipeRead, 3) < 0 || ::dup2(ready, 4) < 0) ::_exit(1);
    ::close_range(5, ~0U, 0);
    if (::setsid() < 0) ::_exit(1);
    const int slave = ::open(slavePath, O_RDWR);  // no O_NOCTTY: this session adopts it
    if (slave >= 0) ::ioctl(slave, TIOCSCTTY, 0);
    const char done = 1;
    while (::write(4, &done, 1) < 0 && errno == EINTR) {}
    ::close(4);
    char byte;
    while (::read(3, &byte, 1) < 0 && errno == EINTR) {}
    ::_exit(0);
}

}  // namespace

TPty::~TPty() {
    Master.Reset();
    SlaveHold.Reset();
    GuardPipe.Reset();
    if (GuardPid > 0) ::waitpid(GuardPid, nullptr, 0);
}

TPty::TPty() {
    Master.Reset(posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!Master.Valid()) ThrowErrno("posix_openpt");
    if (grantpt(Master.Get()) != 0) ThrowErrno("grantpt");
    if (unlockpt(Master.Get()) != 0) ThrowErrno("unlockpt");
    char name[128];
    if (ptsname_r(Master.Get(), name, sizeof name) != 0) ThrowErrno("ptsname_r");
    Path = name;

    SlaveHold.Reset(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!SlaveHold.Valid()) ThrowErrno("open pty slave");
    termios mode{};
    if (tcgetattr(SlaveHold.Get(), &mode) != 0) ThrowErrno("tcgetattr");
    cfmakeraw(&mode);
    mode.c_cflag = (mode.c_cflag & ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB)) | CS8 | CREAD | CLOCAL;
    cfsetispeed(&mode, B9600);
    cfsetospeed(&mode, B9600);
    if (tcsetattr(SlaveHold.Get(), TCSANOW, &mode) != 0) ThrowErrno("tcsetattr");

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) ThrowErrno("pipe2");
    TUniqueFd pipeRead(pipeFds[0]);
    GuardPipe.Reset(pipeFds[1]);
    int readyFds[2];
    if (::pipe2(readyFds, O_CLOEXEC) != 0) ThrowErrno("pipe2");
    TUniqueFd readyRead(readyFds[0]), readyWrite(readyFds[1]);
    GuardPid = ::fork();
    if (GuardPid < 0) ThrowErrno("fork");
    if (GuardPid == 0) RunCttyGuard(name, pipeRead.Get(), readyWrite.Get());
    readyWrite.Reset();
    char byte;
    while (::read(readyRead.Get(), &byte, 1) < 0 && errno == EINTR) {}  // a byte, or the end if it failed
}

THostParity TPty::HostParity() const {
    termios mode{};
    if (tcgetattr(Master.Get(), &mode) != 0) return THostParity::Even;
    if (!(mode.c_cflag & CMSPAR)) return (mode.c_cflag & PARODD) ? THostParity::Odd : THostParity::Even;
    return (mode.c_cflag & PARODD) ? THostParity::Mark : THostParity::Space;
}

}  // namespace NVirtualScale

namespace NVirtualScale {

int TPty::BytesWaitingForHost() const {
    int count = 0;
    if (::ioctl(SlaveHold.Get(), FIONREAD, &count) != 0) return 0;
    return count;
}

}  // namespace NVirtualScale
