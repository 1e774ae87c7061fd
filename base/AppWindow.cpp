#include "AppWindow.h"
#include "HostWindow.h"
#include "MainThreadQueue.h"

namespace {

WNDPROC FrameProcedure = nullptr;  // the host frame's own procedure; set once by the first ServeOn

// This library's module: the DLL when the queue is the component's. pin: kept loaded for the
// rest of the process, because a window procedure of ours stays installed. Null when the system
// does not know the address as a module's (it always does: the address is this function's).
HMODULE OwnModule(bool pin) {
    HMODULE self = nullptr;
    const DWORD flags = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | (pin ? GET_MODULE_HANDLE_EX_FLAG_PIN : 0) |
                        (pin ? 0 : GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT);
    if (!GetModuleHandleExA(flags, reinterpret_cast<LPCSTR>(&OwnModule), &self)) return nullptr;
    return self;
}

// What the application window does with the queue's own messages.
void HandleAppMessage(UINT message) {
    if (message == WM_NULL) MainThreadQueue::CheckSynchronize();
    if (message == WM_SAVEHOSTWINDOW) HostWindow::Save();
}

LRESULT CALLBACK FrameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    HandleAppMessage(message);
    return CallWindowProcA(FrameProcedure, window, message, wParam, lParam);
}

LRESULT CALLBACK OwnWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    HandleAppMessage(message);
    return DefWindowProcA(window, message, wParam, lParam);
}

// A host that gives no main frame still needs a window of its main thread for the wake-up
// messages, or no handler would ever run.
HWND OwnWindow() {
    static HWND window = nullptr;
    if (!window) {
        const HINSTANCE module = OwnModule(false);
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = OwnWindowProc;
        windowClass.hInstance = module;
        windowClass.lpszClassName = "BilancoApplicationWindow";
        // A class that cannot be registered (nor was before) makes CreateWindowExA fail: its null
        // is the one answer the callers look at.
        RegisterClassA(&windowClass);
        window = CreateWindowExA(0, windowClass.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module,
                                 nullptr);
        if (window) OwnModule(true);
    }
    return window;
}

}  // namespace

namespace AppWindow {

HWND For(HWND mainFrame) { return mainFrame ? mainFrame : OwnWindow(); }

void ServeOn(HWND mainFrame) {
    if (FrameProcedure || !mainFrame) return;
    // Every window has a procedure, so the previous one is null only when the frame refused the
    // new one (not a window of this process, or gone): nothing is installed, nothing pinned, and
    // the next Init asks again. The wake-up messages then reach no queue of ours, as before.
    FrameProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongA(mainFrame, GWL_WNDPROC, LONG(reinterpret_cast<LONG_PTR>(&FrameWindowProc))));
    if (FrameProcedure) OwnModule(true);
}

}  // namespace AppWindow
