/*
 * Times adding, changing and deleting one icon, each call on the calling thread. Between the calls
 * that thread's messages are pumped, so its windows keep answering while the icon is shown.
 */
#include "TrayCost.h"
#include <shellapi.h>
#include "Meters.h"

namespace NBench {

namespace {

void PumpFor(DWORD ms) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // Unsigned subtraction stays right when the tick count wraps to zero.
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= ms) return;
        // Wakes early for new input, so the queue is drained again before waiting out the
        // remainder.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - elapsed, QS_ALLINPUT);
    }
}

}  // namespace

TTrayCost MeasureTrayCost(HWND window) {
    NOTIFYICONDATAA data{};
    data.cbSize = NOTIFYICONDATAA_V1_SIZE;
    data.hWnd = window;
    // The shell knows an icon by window and uID together, so all three calls pass the same pair.
    data.uID = 77;  // not the component's icon
    data.uFlags = NIF_ICON | NIF_TIP;
    data.hIcon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
    lstrcpynA(data.szTip, "bench", sizeof data.szTip);
    TTrayCost cost;
    std::int64_t start = NowUs();
    Shell_NotifyIconA(NIM_ADD, &data);
    cost.ShowMs = double(NowUs() - start) / 1000;
    PumpFor(500);  // shown for a while, as during a transfer
    start = NowUs();
    Shell_NotifyIconA(NIM_MODIFY, &data);
    cost.ModifyMs = double(NowUs() - start) / 1000;
    PumpFor(100);
    start = NowUs();
    Shell_NotifyIconA(NIM_DELETE, &data);
    cost.HideMs = double(NowUs() - start) / 1000;
    return cost;
}

}  // namespace NBench
