// The host's window that a finished operation brings back to the front. A start asks the
// application window to note the window that has the focus then (a posted message, so that the
// note is taken on the main thread after the call that started the operation); the operation's
// end brings the noted window forward. Main thread only; process-wide, like the application window.
#pragma once
#include <windows.h>

constexpr UINT WM_SAVEHOSTWINDOW = WM_USER + 133;  // 1157

namespace HostWindow {

// Posts WM_SAVEHOSTWINDOW to the application window (MainThreadQueue::AppWindow()).
void SaveLater();

// The application window's handling of WM_SAVEHOSTWINDOW: notes the grandparent of the window
// that has the focus (none when nothing has it).
void Save();

// SetForegroundWindow and BringWindowToTop on the noted window.
void BringForward();

}  // namespace HostWindow
