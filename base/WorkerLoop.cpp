#include "WorkerLoop.h"

namespace {
// Counters that wrap: a is past b when it lies less than half the range ahead.
bool Reached(unsigned long a, unsigned long b) { return long(a - b) >= 0; }
}  // namespace

TWorkerLoop::TWorkerLoop(std::function<void()> turn, std::function<void()> finish)
    : Turn(std::move(turn)), Finish(std::move(finish)), TurnDone(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}

TWorkerLoop::~TWorkerLoop() {
    Stop();
    if (!Started.load() || Joined.load() || Join()) return;
    // The thread's own handle refused the wait, or the stop's wake did not reach it: nothing
    // may be freed under it, so watch the flag it sets last, and wake it again meanwhile.
    while (!Ended.load()) {
        Signal.Wake();
        ::Sleep(1);
    }
}

bool TWorkerLoop::Start() {
    if (Started.load() || !Signal.Ready() || !TurnDone) return false;
    Thread.Reset(CreateThread(nullptr, 0, &TWorkerLoop::ThreadProc, this, 0, nullptr));
    Started.store(Thread.Get() != nullptr);
    return Started.load();
}

bool TWorkerLoop::Wake() {
    Wakes.fetch_add(1);
    if (!Signal.Wake()) return false;
    // After the wake is pending: a loop that sees the stop afterwards sees this wake too.
    return Started.load() && !StopAsked.load() && !Ended.load();
}

bool TWorkerLoop::Stop() {
    StopAsked.store(true);
    return Signal.Wake();
}

bool TWorkerLoop::WaitServed(DWORD timeout) {
    const unsigned long target = Wakes.load();
    const DWORD begun = GetTickCount();
    for (;;) {
        if (Reached(Served.load(), target)) return true;
        if (!Running()) return false;
        const DWORD elapsed = GetTickCount() - begun;
        if (timeout != INFINITE && elapsed >= timeout) return false;
        HANDLE handles[2] = {TurnDone.Get(), Thread.Get()};
        const DWORD answer = WaitForMultipleObjects(2, handles, FALSE, timeout == INFINITE ? INFINITE : timeout - elapsed);
        // A turn's end looks again; the thread's end too (Running is false then). A failed wait
        // would fail again at once.
        if (answer == WAIT_FAILED) return Reached(Served.load(), target);
        if (answer == WAIT_OBJECT_0 + 1) return Reached(Served.load(), target);
    }
}

bool TWorkerLoop::Join(TJoinWait wait, DWORD timeout) {
    if (!Started.load() || Joined.load()) return true;
    const DWORD answer = wait ? wait(Thread.Get(), timeout) : WaitForSingleObject(Thread.Get(), timeout);
    if (answer != WAIT_OBJECT_0) return false;
    Joined.store(true);
    return true;
}

DWORD WINAPI TWorkerLoop::ThreadProc(void* self) {
    static_cast<TWorkerLoop*>(self)->Run();
    return 0;  // Run's last act was to say it ended: nothing of the object is touched here
}

void TWorkerLoop::Run() {
    for (;;) {
        // The stop before the wake: a waker whose wake came before the stop is seen now.
        const bool stopping = StopAsked.load();
        if (Signal.TakeWake()) {
            const unsigned long target = Wakes.load();
            if (target == Served.load()) continue;  // the stop's own wake, or one served already
            try {
                Turn();
            } catch (...) {
                // The owner's turn reports its own failures; the loop serves the next wake.
            }
            Served.store(target);
            // A waiter that is not told would wait for ever: end, and it sees the thread's end.
            if (!SetEvent(TurnDone.Get())) break;
            continue;
        }
        if (stopping) break;
        // Both handles are the loop's own: a wait that fails would fail again at once, so the
        // loop ends rather than spin; Wake, WaitServed and Join see that it has.
        if (Signal.Sleep(nullptr, 0, INFINITE) == WAIT_FAILED) break;
    }
    try {
        if (Finish) Finish();
    } catch (...) {
        // As for a turn: the owner's to report.
    }
    Ended.store(true);
}
