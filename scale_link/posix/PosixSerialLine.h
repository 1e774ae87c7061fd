// A serial line on a POSIX tty (termios): a UART (/dev/ttyS0), a USB-serial adapter
// (/dev/ttyUSB0), or the slave side of a pseudo-terminal, such as the virtual scale's. The
// device and nothing else: no exchange, no claim on the port, no retry.
//
// Threading: as ISerialLine: one thread uses a line at a time. Every call is bounded: a read by
// its slice, a write by 4 ms per byte and 250 ms more, a parity switch by the same bound for the
// bytes still on their way out; the others do not wait. A device that has gone (a pty's master
// closed, an adapter pulled: the tty is hung up) fails every call at once with EIO (or the errno
// the system gave), without spinning; it never comes back on the same line.
//
// Errors: a failed call's TLineResult keeps errno; ETIMEDOUT for a write or a drain that outlasted
// its bound, EINVAL for a setting the driver did not take (read back after it was written).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "SerialLine.h"

// The device of port number N as Linux names the UARTs: /dev/ttyS(N-1), so COM1 is /dev/ttyS0,
// as Wine maps them. "" for a number below 1.
std::string PosixPortPath(int32_t portNumber);

// Opens the tty at `path` for reading and writing, non-blocking, without making it the process's
// controlling terminal (O_NOCTTY) and closed on exec. Touches no setting: SetLineState writes
// them. Null, with result's SystemError the errno, when the device cannot be opened (ENOENT
// for a missing one, EACCES, EBUSY, ...) or is not a tty (ENOTTY).
std::unique_ptr<ISerialLine> OpenPosixSerialLine(const std::string& path, TLineResult& result);
