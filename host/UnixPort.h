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
// Removes that link again (nothing when com<number> is no link), waiting as LinkComPort does, so
// that a test's port does not outlive the test in the prefix. The same caution: call it where no
// message waits (at the end of main, after the tests).
bool UnlinkComPort(int number, DWORD timeoutMs = 10000);

// A test's own COM port for the life of the owner: linked by the constructor, removed by the
// destructor.
class TComPortLink {
public:
    TComPortLink(int number, const std::string& unixDevice);
    ~TComPortLink();
    TComPortLink(const TComPortLink&) = delete;
    TComPortLink& operator=(const TComPortLink&) = delete;
    bool Linked() const { return Made; }

private:
    int Number;
    bool Made;
};
