// The application window's procedure: the main thread's side of the queue's wake-up (WM_NULL
// runs the queued calls) and of the host window's note (WM_SAVEHOSTWINDOW), on the host's main
// frame or, for a host that gives none, on a message-only window of the component's own. It sits
// above both, so neither of them needs the other. Main thread only; process-wide.
#pragma once
#include <windows.h>

namespace AppWindow {

// The application window for a host whose main frame is mainFrame; for null (a host that gives
// none), the own message-only window, made once for the process on the thread of the first such
// call (null when it cannot be made).
HWND For(HWND mainFrame);

// Puts the procedure on the host's main frame, once per process; it passes every message on to
// the frame's own procedure unchanged. Nothing for null. Either window keeps this library loaded
// for the rest of the process, since its procedure is ours.
void ServeOn(HWND mainFrame);

}  // namespace AppWindow
