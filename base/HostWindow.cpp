#include "HostWindow.h"
#include "MainThreadQueue.h"

namespace {
HWND SavedHostWindow = nullptr;  // process-wide, main thread only
}

namespace HostWindow {

// Not looked at: a note that cannot be posted (no application window yet, or its queue full)
// leaves the window noted before, and bringing a window forward is a courtesy to the user.
void SaveLater() { PostMessageA(MainThreadQueue::AppWindow(), WM_SAVEHOSTWINDOW, 0, 0); }

void Save() {
    HWND focus = GetFocus();
    HWND parent = focus ? GetParent(focus) : nullptr;
    SavedHostWindow = parent ? GetParent(parent) : nullptr;
}

void BringForward() {
    // Windows refuses the foreground to a process that the user is not working in, by design;
    // either answer leaves the operation as it ended, so neither is looked at.
    SetForegroundWindow(SavedHostWindow);
    BringWindowToTop(SavedHostWindow);
}

}  // namespace HostWindow
