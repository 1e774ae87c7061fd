/*
 * Keeps one window handle for the process: SaveLater posts the request, Save overwrites the
 * handle, possibly with null, and BringForward uses whatever was stored last.
 */
#include "HostWindow.h"
#include "MainThreadQueue.h"

namespace {
HWND SavedHostWindow = nullptr;  // process-wide, main thread only
}

namespace HostWindow {

void SaveLater() { PostMessageA(MainThreadQueue::AppWindow(), WM_SAVEHOSTWINDOW, 0, 0); }

void Save() {
    HWND focus = GetFocus();
    HWND parent = focus ? GetParent(focus) : nullptr;
    SavedHostWindow = parent ? GetParent(parent) : nullptr;
}

void BringForward() {
    SetForegroundWindow(SavedHostWindow);
    BringWindowToTop(SavedHostWindow);
}

}  // namespace HostWindow
