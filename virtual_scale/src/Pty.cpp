#include "Pty.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>

#include <system_error>

namespace NVirtualScale {

namespace {

[[noreturn]] void ThrowErrno(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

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
}

TParity TPty::HostParity() const {
    termios mode{};
    if (tcgetattr(Master.Get(), &mode) != 0) return TParity::Other;
    if (!(mode.c_cflag & CMSPAR)) return TParity::Other;
    return (mode.c_cflag & PARODD) ? TParity::Mark : TParity::Space;
}

}  // namespace NVirtualScale
