#include "MainThreadQueue.h"
#include <deque>
#include <exception>
#include "Owners.h"

namespace MainThreadQueue {
namespace {

struct TQueuedCall {
    const std::function<void()>* Call;
    TUniqueHandle Done;  // signalled when the call has run
    std::exception_ptr Error;
};

HWND ApplicationWindow = nullptr;

// Process-wide; created on first use and kept for the life of the process, like the queue
// it guards, because worker threads of any component object may use them.
TCriticalSection& QueueLock() {
    static TCriticalSection* lock = new TCriticalSection;
    return *lock;
}
std::deque<TQueuedCall*>& PendingCalls() {
    static auto* queue = new std::deque<TQueuedCall*>;
    return *queue;
}
// Signalled while calls wait, so a main-thread wait can serve them without a message.
HANDLE QueueSignal() {
    static HANDLE signal = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    return signal;
}

}  // namespace

void SetAppWindow(HWND window) { ApplicationWindow = window; }
HWND AppWindow() { return ApplicationWindow; }

void Synchronize(const std::function<void()>& call) {
    TQueuedCall queued{&call, TUniqueHandle(CreateEventA(nullptr, TRUE, FALSE, nullptr)), nullptr};
    {
        TLock lock(QueueLock());
        PendingCalls().push_back(&queued);
        SetEvent(QueueSignal());
    }
    PostMessageA(ApplicationWindow, WM_NULL, 0, 0);
    WaitForSingleObject(queued.Done.Get(), INFINITE);
    if (queued.Error) std::rethrow_exception(queued.Error);
}

bool CheckSynchronize() {
    bool ran = false;
    for (;;) {
        TQueuedCall* next = nullptr;
        {
            TLock lock(QueueLock());
            if (PendingCalls().empty()) {
                ResetEvent(QueueSignal());
                return ran;
            }
            next = PendingCalls().front();
            PendingCalls().pop_front();
        }
        try {
            (*next->Call)();
        } catch (...) {
            next->Error = std::current_exception();
        }
        ran = true;
        SetEvent(next->Done.Get());  // the waiting thread owns `next`; it is gone after this
    }
}

DWORD WaitServingQueue(HANDLE handle, DWORD timeout) {
    const DWORD start = GetTickCount();
    for (;;) {
        DWORD elapsed = GetTickCount() - start;
        if (timeout != INFINITE && elapsed >= timeout) return WAIT_TIMEOUT;
        DWORD left = timeout == INFINITE ? INFINITE : timeout - elapsed;
        HANDLE handles[2] = {handle, QueueSignal()};
        DWORD r = WaitForMultipleObjects(2, handles, FALSE, left);
        if (r == WAIT_OBJECT_0) return WAIT_OBJECT_0;
        if (r == WAIT_OBJECT_0 + 1) {
            CheckSynchronize();
            continue;
        }
        if (r == WAIT_TIMEOUT) return WAIT_TIMEOUT;
        return r;  // a failed wait: let the caller decide
    }
}

}  // namespace MainThreadQueue
