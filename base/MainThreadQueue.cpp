#include "MainThreadQueue.h"
#include <algorithm>
#include <deque>
#include <memory>
#include <exception>
#include "Owners.h"

namespace MainThreadQueue {
namespace {

// A synchronised call: its worker owns it, on its stack, and waits until it has run.
struct TWaitedCall {
    const std::function<void()>& Call;
    HANDLE Done;  // the worker's own event, signalled when the call has run
    std::exception_ptr Error;
};

// A posted call: the queue owns it until it has run or been forgotten.
struct TPostedCall {
    const void* Owner;  // for Forget
    std::function<void()> Call;
};

// One entry of the queue: exactly one of the two is set.
struct TQueuedCall {
    TWaitedCall* Waited = nullptr;
    std::unique_ptr<TPostedCall> Posted;
};

HWND ApplicationWindow = nullptr;

// Process-wide; created on first use and kept for the life of the process, like the queue
// it guards, because worker threads of any component object may use them.
TCriticalSection& QueueLock() {
    static TCriticalSection* lock = new TCriticalSection;
    return *lock;
}
std::deque<TQueuedCall>& PendingCalls() {
    static auto* queue = new std::deque<TQueuedCall>;
    return *queue;
}
// Signalled while calls wait, so a main-thread wait can serve them without a message. Made by
// Ready on the main thread before any worker exists; kept for the process.
HANDLE QueueSignal = nullptr;

}  // namespace

void SetAppWindow(HWND window) { ApplicationWindow = window; }
HWND AppWindow() { return ApplicationWindow; }

bool Ready() {
    if (!QueueSignal) QueueSignal = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    return QueueSignal != nullptr;
}

bool Synchronize(const std::function<void()>& call, HANDLE done) {
    if (!done) return false;
    ResetEvent(done);
    TWaitedCall queued{call, done, nullptr};
    {
        TLock lock(QueueLock());
        PendingCalls().push_back(TQueuedCall{&queued, nullptr});
    }
    // The wake-up first: it is what a running host sees. The queue's signal serves only a main
    // thread waiting in WaitServingQueue; set after the call has already run, it costs that wait
    // one empty look.
    PostMessageA(ApplicationWindow, WM_NULL, 0, 0);
    SetEvent(QueueSignal);
    // done is the worker's own event, checked above: the wait can only fail for a handle that is
    // not one.
    WaitForSingleObject(done, INFINITE);
    if (queued.Error) std::rethrow_exception(queued.Error);
    return true;
}

bool Post(const void* owner, std::function<void()> call) {
    try {
        auto posted = std::make_unique<TPostedCall>(TPostedCall{owner, std::move(call)});
        TLock lock(QueueLock());
        PendingCalls().push_back(TQueuedCall{nullptr, std::move(posted)});
    } catch (...) {
        return false;
    }
    PostMessageA(ApplicationWindow, WM_NULL, 0, 0);
    SetEvent(QueueSignal);
    return true;
}

void Forget(const void* owner) {
    TLock lock(QueueLock());
    std::deque<TQueuedCall>& calls = PendingCalls();
    calls.erase(std::remove_if(calls.begin(), calls.end(),
                               [owner](const TQueuedCall& queued) {
                                   return queued.Posted && queued.Posted->Owner == owner;
                               }),
                calls.end());
}

bool CheckSynchronize() {
    bool ran = false;
    for (;;) {
        TQueuedCall next;
        {
            TLock lock(QueueLock());
            if (PendingCalls().empty()) {
                ResetEvent(QueueSignal);
                return ran;
            }
            next = std::move(PendingCalls().front());
            PendingCalls().pop_front();
        }
        ran = true;
        if (next.Posted) {  // nobody waits; what it throws has nowhere to go
            try {
                next.Posted->Call();
            } catch (...) {}
            continue;
        }
        TWaitedCall& waited = *next.Waited;
        try {
            waited.Call();
        } catch (...) {
            waited.Error = std::current_exception();
        }
        SetEvent(waited.Done);  // the waiting thread owns `waited`; it is gone after this
    }
}

DWORD WaitServingQueue(HANDLE handle, DWORD timeout) {
    const DWORD start = GetTickCount();
    for (;;) {
        DWORD elapsed = GetTickCount() - start;
        if (timeout != INFINITE && elapsed >= timeout) return WAIT_TIMEOUT;
        DWORD left = timeout == INFINITE ? INFINITE : timeout - elapsed;
        HANDLE handles[2] = {handle, QueueSignal};
        DWORD r = WaitForMultipleObjects(QueueSignal ? 2 : 1, handles, FALSE, left);
        if (r == WAIT_OBJECT_0) return WAIT_OBJECT_0;
        if (r == WAIT_OBJECT_0 + 1) {
            CheckSynchronize();
            continue;
        }
        if (r == WAIT_TIMEOUT) return WAIT_TIMEOUT;
        return WAIT_FAILED;  // a failed wait: let the caller decide
    }
}

}  // namespace MainThreadQueue
