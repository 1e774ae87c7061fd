#include "MainThreadQueue.h"
#include <deque>
#include <exception>
#include "HostWindow.h"
#include "Owners.h"

namespace MainThreadQueue {
namespace {

struct TQueuedCall {
    const std::function<void()>* Call;
    HANDLE Done;  // the worker's own event, signalled when the call has run; null for a post
    std::exception_ptr Error;
    const void* Owner = nullptr;  // a posted call's, for Forget
    std::function<void()> Posted;  // a posted call's own copy (the queue owns a post)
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
// Signalled while calls wait, so a main-thread wait can serve them without a message. Made by
// Ready on the main thread before any worker exists; kept for the process.
HANDLE QueueSignal = nullptr;

WNDPROC FrameProcedure = nullptr;  // the host frame's own procedure; set once by the first ServeOnAppWindow

// This library's module: the DLL when the queue is the component's. pin: kept loaded for the
// rest of the process, because a window procedure of ours stays installed.
HMODULE OwnModule(bool pin) {
    HMODULE self = nullptr;
    const DWORD flags = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | (pin ? GET_MODULE_HANDLE_EX_FLAG_PIN : 0) |
                        (pin ? 0 : GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT);
    GetModuleHandleExA(flags, reinterpret_cast<LPCSTR>(&OwnModule), &self);
    return self;
}

// What the application window does with the queue's own messages.
void HandleAppMessage(UINT message) {
    if (message == WM_NULL) CheckSynchronize();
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
        RegisterClassA(&windowClass);
        window = CreateWindowExA(0, windowClass.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module,
                                 nullptr);
        if (window) OwnModule(true);
    }
    return window;
}

}  // namespace

void SetAppWindow(HWND window) { ApplicationWindow = window; }
HWND AppWindow() { return ApplicationWindow; }

HWND AppWindowFor(HWND mainFrame) { return mainFrame ? mainFrame : OwnWindow(); }

void ServeOnAppWindow(HWND mainFrame) {
    if (FrameProcedure || !mainFrame) return;
    FrameProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongA(mainFrame, GWL_WNDPROC, LONG(reinterpret_cast<LONG_PTR>(&FrameWindowProc))));
    OwnModule(true);
}

bool Ready() {
    if (!QueueSignal) QueueSignal = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    return QueueSignal != nullptr;
}

bool Synchronize(const std::function<void()>& call, HANDLE done) {
    if (!done) return false;
    ResetEvent(done);
    TQueuedCall queued{&call, done, nullptr};
    {
        TLock lock(QueueLock());
        PendingCalls().push_back(&queued);
    }
    // The wake-up first: it is what a running host sees. The queue's signal serves only a main
    // thread waiting in WaitServingQueue; set after the call has already run, it costs that wait
    // one empty look.
    PostMessageA(ApplicationWindow, WM_NULL, 0, 0);
    SetEvent(QueueSignal);
    WaitForSingleObject(done, INFINITE);
    if (queued.Error) std::rethrow_exception(queued.Error);
    return true;
}

bool Post(const void* owner, std::function<void()> call) {
    TQueuedCall* queued = nullptr;
    try {
        queued = new TQueuedCall{nullptr, nullptr, nullptr, owner, std::move(call)};
    } catch (...) {
        return false;
    }
    queued->Call = &queued->Posted;
    {
        TLock lock(QueueLock());
        PendingCalls().push_back(queued);
    }
    PostMessageA(ApplicationWindow, WM_NULL, 0, 0);
    SetEvent(QueueSignal);
    return true;
}

void Forget(const void* owner) {
    TLock lock(QueueLock());
    std::deque<TQueuedCall*>& calls = PendingCalls();
    for (auto it = calls.begin(); it != calls.end();) {
        if ((*it)->Done == nullptr && (*it)->Owner == owner) {
            delete *it;
            it = calls.erase(it);
        } else {
            ++it;
        }
    }
}

bool CheckSynchronize() {
    bool ran = false;
    for (;;) {
        TQueuedCall* next = nullptr;
        {
            TLock lock(QueueLock());
            if (PendingCalls().empty()) {
                ResetEvent(QueueSignal);
                return ran;
            }
            next = PendingCalls().front();
            PendingCalls().pop_front();
        }
        ran = true;
        if (!next->Done) {  // a post: nobody waits, and the queue owns it
            try {
                (*next->Call)();
            } catch (...) {}
            delete next;
            continue;
        }
        try {
            (*next->Call)();
        } catch (...) {
            next->Error = std::current_exception();
        }
        SetEvent(next->Done);  // the waiting thread owns `next`; it is gone after this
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
