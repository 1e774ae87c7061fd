// Points a Wine COM port of the prefix at a Linux device, from inside the Windows process:
// Wine maps \\.\COMn through $WINEPREFIX/dosdevices/comn, a symlink that only a Linux
// program can make. Wine starts Linux programs through CreateProcess, so a /bin/sh does it.
//
// Each test program that uses a COM port uses a number of its own (the prefix is shared).
//
// Call it before the program creates windows or receives messages (first thing in main):
// under Wine 8, starting a Linux program while the thread had messages waiting left every
// later posted message of that thread unretrievable (PeekMessage found nothing although
// GetQueueStatus showed QS_POSTMESSAGE), so the host's loop never saw a wake-up again.
#pragma once
#include <windows.h>
#include <string>

// Makes $WINEPREFIX/dosdevices/com<number> a symlink to unixDevice (e.g. "/dev/ptmx", which
// gives a pseudo-terminal master with no one at the other end: a line where no scale answers).
// Waits until the link is in place, at most timeoutMs. Answers whether it is.
bool LinkComPort(int number, const std::string& unixDevice, DWORD timeoutMs = 10000);
