// What the progress icon hands to the shell: the record's layout and the seam around the shell
// call, shared by the icon (main thread) and its shell thread, which neither owns.
#pragma once
#include <windows.h>
#include <shellapi.h>

// The first NOTIFYICONDATA layout: 88 bytes, a 64-byte tip. The shell reads cbSize.
#pragma pack(push, 4)
struct TNotifyIconDataV1 {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    CHAR szTip[64];
};
#pragma pack(pop)
static_assert(sizeof(TNotifyIconDataV1) == 88, "the shell is given the 88-byte layout");

// The seam around Shell_NotifyIconA, so tests can count and inspect what the shell is given.
// With waitForEachCall every operation returns only once its shell call is over, so a test
// sees each call the icon decides on; without it the calls go through the icon's thread as
// they do for the real shell. Null restores Shell_NotifyIconA.
using TShellNotify = BOOL(WINAPI*)(DWORD message, PNOTIFYICONDATAA data);
void SetShellNotifyForTesting(TShellNotify notify, bool waitForEachCall = true);

// Whether the testing seam asked for every request to be waited for (SetShellNotifyForTesting).
bool ShellCallsWaitedForTesting();
