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

TTrayShellThread::TTrayShellThread(HWND window, UINT id)
    : WorkEvent(CreateEventA(nullptr, FALSE, FALSE, nullptr)), DoneEvent(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {
    Record.cbSize = sizeof(Record);
    Record.hWnd = window;
    Record.uID = id;
    Record.uFlags = NIF_ICON;
    Thread.Reset(CreateThread(nullptr, 0, &TTrayShellThread::ThreadProc, this, 0, nullptr));
}

TTrayShellThread::~TTrayShellThread() {
    {
        TLock lock(Lock);
        Stopping = true;
    }
    SetEvent(WorkEvent.Get());
    // The thread's own handle: the wait can only fail for a handle that is not one.
    if (Thread) WaitForSingleObject(Thread.Get(), INFINITE);
}

void TTrayShellThread::Post(const TTrayRequest& request) {
    // One lock and, only when the icon's thread sleeps, one SetEvent: the caller's whole cost.
    bool wake = false;
    {
        TLock lock(Lock);
        if (!Queue.empty()) {
            TTrayRequest& last = Queue.back();
            if (last.Message == NIM_MODIFY && request.Message == NIM_MODIFY) {
                // The shell has not taken the earlier change yet: show the newer one instead.
                const bool draw = last.Draw || request.Draw;
                last = request;
                last.Draw = draw;
                return;
            }
            if (last.Message == NIM_DELETE && request.Message == NIM_DELETE) return;
        }
        Queue.push_back(request);
        wake = Sleeping;
        Sleeping = false;
    }
    if (wake) SetEvent(WorkEvent.Get());
    if (!Thread) WaitUntilDone();  // no thread to carry it (the system refused one): carry it here
}

void TTrayShellThread::WaitUntilDone() {
    if (!Thread) {
        for (;;) {
            TTrayRequest next;
            {
                TLock lock(Lock);
                if (Queue.empty()) return;
                next = Queue.front();
                Queue.pop_front();
            }
            Carry(next);
        }
    }
    for (;;) {
        {
            TLock lock(Lock);
            if (Queue.empty() && !Busy) return;
        }
        WaitForSingleObject(DoneEvent.Get(), INFINITE);  // set after every request carried out
    }
}

HICON TTrayShellThread::CurrentIcon() const {
    TLock lock(Lock);
    return Icon.Get();
}

DWORD WINAPI TTrayShellThread::ThreadProc(void* self) {
    static_cast<TTrayShellThread*>(self)->Run();
    return 0;
}

void TTrayShellThread::Run() {
    for (;;) {
        TTrayRequest next;
        {
            TLock lock(Lock);
            // Once the owner is going, only hides are still worth the shell's time.
            while (Stopping && !Queue.empty() && Queue.front().Message != NIM_DELETE)
                Queue.pop_front();
            if (Queue.empty()) {
                Busy = false;
                if (Stopping) return;
                Sleeping = true;
            } else {
                next = Queue.front();
                Queue.pop_front();
                Busy = true;
            }
        }
        if (!Busy) {
            // WorkEvent was made before the thread: a failed wait would only turn the loop once more.
            WaitForSingleObject(WorkEvent.Get(), INFINITE);
            continue;
        }
        Carry(next);
        {
            TLock lock(Lock);
            if (Queue.empty()) Busy = false;
        }
        SetEvent(DoneEvent.Get());
    }
}

void TTrayShellThread::Carry(const TTrayRequest& request) {
    if (request.Draw) {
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
