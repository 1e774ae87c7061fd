/*
 * Gives the test process the window and message loop that handlers called on the main thread
 * depend on. Ensure registers the window with the call queue; a WM_NULL sent to it then runs the
 * queued calls, and the waiting functions keep dispatching until a condition holds or time is up.
 * Ensure must run on the thread that pumps, because a window's messages go to the thread that
 * created it.
 */
#include "MainThreadPump.h"
#include "MainThreadQueue.h"

namespace MainThreadPump {
namespace {

LRESULT CALLBACK PumpWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NULL) {
        MainThreadQueue::CheckSynchronize();
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void DispatchWaiting() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

}  // namespace

void Ensure() {
    if (MainThreadQueue::AppWindow()) return;
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = PumpWndProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "ScaleLinkTestsMain";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, windowClass.lpszClassName, "scale link tests", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                  nullptr, nullptr, windowClass.hInstance, nullptr);
    MainThreadQueue::SetAppWindow(window);
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        DispatchWaiting();
        if (done()) return true;
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
        // 32 ms.
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeoutMs) return done();
        // Woken by a message (a queued handler) or every 10 ms for conditions outside this thread.
        const DWORD left = timeoutMs - elapsed;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, left < 10 ? left : 10, QS_ALLINPUT);
    }
}

void PumpFor(DWORD ms) {
    PumpUntil([] { return false; }, ms);
}

}  // namespace MainThreadPump
