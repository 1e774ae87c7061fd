#include "MainThreadQueue.h"
#include <algorithm>
#include <deque>
#include <memory>
#include <exception>
#include "Owners.h"
#include "WakeSignal.h"

namespace MainThreadQueue {
namespace {

// A synchronised call: its worker owns it, on its stack, and waits until it has run.
struct TWaitedCall {
    const std::function<void()>& Call;
    HANDLE Done;  // the worker's own event, signalled when the call has run
    std::exception_ptr Error;
};

// One entry of the queue, held by value: a synchronised call (Waited, owned by its worker) or
// a posted one (Call, owned here until it has run or been forgotten; Owner tags it for Forget).
struct TQueuedCall {
    TWaitedCall* Waited = nullptr;
    const void* Owner = nullptr;
    std::function<void()> Call;
};

// What the queue keeps for the process: the calls, their lock and the main thread's wake (so
// a main-thread wait serves them without a message). Made on first use and never destroyed,
// because worker threads of any component object may use it up to the process's end; the wake
// is made by Ready on the main thread before any worker exists.
struct TQueue {
    TCriticalSection Lock;
    std::deque<TQueuedCall> Calls;
    std::unique_ptr<TWakeSignal> Wake;
};

TQueue& Queue() {
    static TQueue* const queue = new TQueue;  // deliberately immortal (see above)
    return *queue;
}

HWND ApplicationWindow = nullptr;

// After a call is queued: the wake-up message first, as it is what a running host sees, then
// the main thread's wake, which costs a trip to the kernel only while a serving wait sleeps.
// Neither answer is looked at, as nothing better can be done: the call is queued either way;
// a message refused (no window yet, or its message queue full) is made up for by the next
// call's message or a serving wait, which runs every queued call; and a wake whose event could
// not be set stays pending, so the next call's wake sets it again.
void WakeMainThread() {
    PostMessageA(ApplicationWindow, WM_NULL, 0, 0);
    if (Queue().Wake) Queue().Wake->Wake();
}

}  // namespace

void SetAppWindow(HWND window) { ApplicationWindow = window; }
HWND AppWindow() { return ApplicationWindow; }

bool Ready() {
    TQueue& queue = Queue();
    if (queue.Wake) return true;
    auto wake = std::make_unique<TWakeSignal>();
    if (!wake->Ready()) return false;
    queue.Wake = std::move(wake);
    return true;
}

bool Synchronize(const std::function<void()>& call, HANDLE done) {
    if (!done) return false;
    // A signal left from the worker's last call would end the wait below before this one ran.
    if (!ResetEvent(done)) return false;
    TWaitedCall queued{call, done, nullptr};
    {
        TLock lock(Queue().Lock);
        Queue().Calls.push_back(TQueuedCall{&queued, nullptr, nullptr});
    }
    WakeMainThread();
    // done is an event (ResetEvent took it) that its worker holds until this returns: the wait
    // cannot fail, and its answer is not looked at.
    WaitForSingleObject(done, INFINITE);
    if (queued.Error) std::rethrow_exception(queued.Error);
    return true;
}

bool Post(const void* owner, std::function<void()> call) {
    try {
        TLock lock(Queue().Lock);
        Queue().Calls.push_back(TQueuedCall{nullptr, owner, std::move(call)});
    } catch (...) {
        return false;
    }
    WakeMainThread();
    return true;
}

void Forget(const void* owner) {
    TLock lock(Queue().Lock);
    std::deque<TQueuedCall>& calls = Queue().Calls;
    calls.erase(std::remove_if(calls.begin(), calls.end(),
                               [owner](const TQueuedCall& queued) { return !queued.Waited && queued.Owner == owner; }),
                calls.end());
}

bool CheckSynchronize() {
    TQueue& queue = Queue();
    bool ran = false;
    for (;;) {
        TQueuedCall next;
        {
            TLock lock(queue.Lock);
            if (queue.Calls.empty()) {
                // Taken only here, under the lock, with nothing queued: the wake stays pending
                // while any call waits, so a serving wait inside a call run here (a close that
                // waits for a thread whose handler is queued behind it) still runs the others.
                if (queue.Wake) queue.Wake->TakeWake();
                return ran;
            }
            next = std::move(queue.Calls.front());
            queue.Calls.pop_front();
        }
        ran = true;
        if (!next.Waited) {  // nobody waits; what it throws has nowhere to go
            try {
                if (next.Call) next.Call();
            } catch (...) {}
            continue;
        }
        TWaitedCall& waited = *next.Waited;
        try {
            waited.Call();
        } catch (...) {
            waited.Error = std::current_exception();
        }
        // The waiting thread owns `waited`; it is gone after this. Its event was taken by
        // ResetEvent in Synchronize and is held by the worker that waits on it: the set cannot
        // be refused, and its answer is not looked at.
        SetEvent(waited.Done);
    }
}

DWORD WaitServingQueue(HANDLE handle, DWORD timeout) {
    TWakeSignal* wake = Queue().Wake.get();
    const DWORD start = GetTickCount();
    for (;;) {
        DWORD elapsed = GetTickCount() - start;
        if (timeout != INFINITE && elapsed >= timeout) return WAIT_TIMEOUT;
        DWORD left = timeout == INFINITE ? INFINITE : timeout - elapsed;
        // Without the wake (Ready never answered true) no worker runs: the handle alone.
        const DWORD r = wake ? wake->Sleep(&handle, 1, left) : WaitForSingleObject(handle, left);
        if (r == WAIT_OBJECT_0) return WAIT_OBJECT_0;
        if (wake && r == WAIT_OBJECT_0 + 1) {
            CheckSynchronize();
            continue;
        }
        if (r == WAIT_TIMEOUT) return WAIT_TIMEOUT;
        return WAIT_FAILED;  // a failed wait (or an abandoned mutex): let the caller decide
    }
}

}  // namespace MainThreadQueue
