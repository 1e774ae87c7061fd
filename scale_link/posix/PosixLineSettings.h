// The scale's line settings in termios terms, and how each parity is asked of a tty. Pure: no
// device call, so a test checks every flag.
#pragma once
#include <termios.h>

#include "SerialLine.h"

// Raw bytes both ways (no echo, no line editing, no signals, no CR/LF mapping, no XON/XOFF),
// 9600 baud, 8 data bits, one stop bit, no parity and no parity check, no RTS/CTS, the modem
// lines' state ignored (CLOCAL) and DTR dropped on the last close (HUPCL). VMIN 1 and VTIME 0:
// on the descriptor, opened non-blocking, a read with nothing queued then answers EAGAIN, so a
// read of 0 bytes means only that the device has gone.
void ApplyScaleTermios(termios& mode);

// Whether a mode read back from the device holds what ApplyScaleTermios asked for.
bool ScaleTermiosTaken(const termios& mode);

// The parity bits of c_cflag: mark PARENB|CMSPAR|PARODD, space PARENB|CMSPAR, odd
// PARENB|PARODD, even PARENB, none nothing.
tcflag_t ParityFlags(TSerialParity parity);
void ApplyParity(termios& mode, TSerialParity parity);

// Whether a mode read back from the device makes `parity`. A pseudo-terminal clears PARENB
// whatever is asked and keeps CMSPAR and PARODD (the other side reads those), so on one
// (`clearsParityEnable`) PARENB is not looked at.
bool ParityTaken(const termios& mode, TSerialParity parity, bool clearsParityEnable);
