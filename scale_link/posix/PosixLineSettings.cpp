/*
 * Builds the termios flags for the scale's line and judges the mode read back after they were
 * written. The line applies a mode, sets it with tcsetattr, reads it again and passes it to the
 * Taken checks.
 */
#include "PosixLineSettings.h"

namespace {
constexpr tcflag_t ParityBits = PARENB | PARODD | CMSPAR;
}  // namespace

void ApplyScaleTermios(termios& mode) {
    cfmakeraw(&mode);
    // cfmakeraw leaves some of these flags as it found them, IXOFF and INPCK among them, so a
    // previous user's settings are cleared here.
    mode.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY | INPCK | IGNPAR | PARMRK | ISTRIP);
    mode.c_cflag &= ~tcflag_t(CSIZE | CSTOPB | CRTSCTS | ParityBits);
    mode.c_cflag |= CS8 | CREAD | CLOCAL | HUPCL;
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    cfsetispeed(&mode, B9600);
    cfsetospeed(&mode, B9600);
}

// tcsetattr may succeed having made only some of the changes, hence this check; parity is left to
// ParityTaken.
bool ScaleTermiosTaken(const termios& mode) {
    return cfgetispeed(&mode) == B9600 && cfgetospeed(&mode) == B9600 && (mode.c_cflag & CSIZE) == CS8 &&
           !(mode.c_cflag & (CSTOPB | CRTSCTS)) && (mode.c_cflag & CREAD) &&
           !(mode.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP)) && !(mode.c_lflag & (ICANON | ISIG | ECHO | IEXTEN)) &&
           !(mode.c_oflag & OPOST);
}

tcflag_t ParityFlags(TSerialParity parity) {
    switch (parity) {
    case TSerialParity::None: return 0;
    case TSerialParity::Odd: return PARENB | PARODD;
    case TSerialParity::Even: return PARENB;
    case TSerialParity::Mark: return PARENB | CMSPAR | PARODD;
    case TSerialParity::Space: return PARENB | CMSPAR;
    }
    return 0;  // not a parity of the enum: none
}

void ApplyParity(termios& mode, TSerialParity parity) {
    // Clears all three bits first, or a switch from mark to even would keep CMSPAR and PARODD.
    mode.c_cflag = (mode.c_cflag & ~ParityBits) | ParityFlags(parity);
}

bool ParityTaken(const termios& mode, TSerialParity parity, bool clearsParityEnable) {
    const tcflag_t mask = clearsParityEnable ? tcflag_t(PARODD | CMSPAR) : ParityBits;
    return (mode.c_cflag & mask) == (ParityFlags(parity) & mask);
}
