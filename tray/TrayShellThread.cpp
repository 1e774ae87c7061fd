#include "TrayShellThread.h"
#include <cstring>
#include "TrayIconDrawing.h"

namespace {

TShellNotify ShellNotify = nullptr;
bool WaitForEachCall = false;

BOOL CallShell(DWORD message, TNotifyIconDataV1& record) {
    // The shell reads cbSize (88) and takes the record as the first, ANSI layout.
    PNOTIFYICONDATAA data = reinterpret_cast<PNOTIFYICONDATAA>(&record);
    return ShellNotify ? ShellNotify(message, data) : Shell_NotifyIconA(message, data);
}

}  // namespace

void SetShellNotifyForTesting(TShellNotify notify, bool waitForEachCall) {
    ShellNotify = notify;
    WaitForEachCall = notify != nullptr && waitForEachCall;
}

bool ShellCallsWaitedForTesting() { return WaitForEachCall; }

TTrayShellThread::TTrayShellThread(HWND window, UINT id) : Loop([this] { CarryQueued(); }) {
    Record.cbSize = sizeof(Record);
    Record.hWnd = window;
    Record.uID = id;
    Record.uFlags = NIF_ICON;
    // A loop that cannot start wakes nothing: every Post then carries its request here.
    Loop.Start();
}

TTrayShellThread::~TTrayShellThread() {
    Loop.Stop();
    Loop.Join();
    CarryQueued();  // the hides a loop that could not serve has left
}

void TTrayShellThread::Post(const TTrayRequest& request) {
    // One lock and a wake that calls the system only when the icon's thread sleeps: the
    // caller's whole cost.
    {
        TLock lock(Lock);
        bool merged = false;
        if (!Queue.empty()) {
            TTrayRequest& last = Queue.back();
            if (last.Message == NIM_MODIFY && request.Message == NIM_MODIFY) {
                // The shell has not taken the earlier change yet: show the newer one instead.
                const bool draw = last.Draw || request.Draw;
                last = request;
                last.Draw = draw;
                merged = true;
            } else if (last.Message == NIM_DELETE && request.Message == NIM_DELETE) {
                merged = true;
            }
        }
        if (!merged) Queue.push_back(request);
    }
    if (!Loop.Wake()) CarryQueued();  // no thread takes it (none could be made, or it is gone)
}

void TTrayShellThread::WaitUntilDone() {
    if (!Loop.WaitServed()) CarryQueued();
}

HICON TTrayShellThread::CurrentIcon() const {
    TLock lock(Lock);
    return Icon.Get();
}

void TTrayShellThread::CarryQueued() {
    TLock carrying(CarryLock);
    for (;;) {
        TTrayRequest next;
        {
            TLock lock(Lock);
            // Once the owner is going, only hides are still worth the shell's time.
            while (Loop.Stopping() && !Queue.empty() && Queue.front().Message != NIM_DELETE)
                Queue.pop_front();
            if (Queue.empty()) return;
            next = Queue.front();
            Queue.pop_front();
        }
        Carry(next);
    }
}

void TTrayShellThread::Carry(const TTrayRequest& request) {
    if (request.Draw) {
        // A picture that cannot be drawn is null: the shell then shows the icon without one.
        HICON drawn = DrawProgressIcon(request.Style, request.Value);
        TLock lock(Lock);
        Icon.Reset(drawn);  // destroys the picture the shell had before
        Record.hIcon = Icon.Get();
    }
    Record.uFlags = request.Flags;
    std::memcpy(Record.szTip, request.Tip, sizeof Record.szTip);
    // The answer is deliberately not looked at: a shell that refuses (none running, or busy)
    // only shows no progress, the transfer never depends on it, and the next show adds again.
    CallShell(request.Message, Record);
}
