#include "Interruption.h"
#include <windows.h>
#include "Console.h"
#include "ExitCodes.h"
#include "Texts.h"

namespace {

volatile LONG Presses = 0;
volatile LONG NoticeTaken = 0;
// Signalled when main has written its last words; a closed console waits for it.
HANDLE Finished = nullptr;

// A closed console ends the process as soon as its handler returns (Windows allows it about
// 5 s): the handler waits for the clean stop, a little less than that.
constexpr DWORD CloseWaitMs = 4500;

BOOL WINAPI OnConsoleEvent(DWORD event) {
    const LONG press = InterlockedIncrement(&Presses);
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        if (press == 1) return TRUE;
        // The second press: at once, as the first press's notice promised. Nothing of the
        // component runs any more (no clean-up that could wait on the line).
        WriteErr("\nscalectl: " + Say(TText::InterruptedAtOnce) + "\n");
        TerminateProcess(GetCurrentProcess(), static_cast<UINT>(ExitValue(TExitCode::Interrupted)));
        return TRUE;
    }
    // CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT: stop cleanly while the system waits.
    if (Finished) WaitForSingleObject(Finished, CloseWaitMs);
    return TRUE;
}

}  // namespace

void WatchInterrupts() {
    Finished = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Without the handler Ctrl-C ends the process as before; nothing else depends on it.
    if (!SetConsoleCtrlHandler(&OnConsoleEvent, TRUE)) return;
}

bool StopAsked() { return InterlockedCompareExchange(&Presses, 0, 0) > 0; }

std::string TakeNotice() {
    if (!StopAsked() || InterlockedExchange(&NoticeTaken, 1) != 0) return std::string();
    return Say(TText::InterruptedNotice);
}

void InterruptsDone() {
    if (Finished) SetEvent(Finished);
}
