// The sleep/wake handshake between one sleeping thread and any number of wakers, written once:
// the worker loops (WorkerLoop.h) and the main thread's serving wait (MainThreadQueue.h) sleep
// on it.
//
// Threading contract:
// - Wake runs on any thread, after the waker has published its work. It costs an atomic store
//   and, only while the sleeper sleeps (or is about to), one SetEvent.
// - TakeWake and Sleep run on the one sleeping thread only. Every Wake is followed by a TakeWake
//   that answers true: a wake is never lost. Several wakes before one TakeWake are one wake.
// - Sleep may return for a wake that was taken already (a waker that saw the sleeper about to
//   sleep and set the event late): the sleeper looks at its work and finds none, which costs
//   one turn of its loop and nothing else.
#pragma once
#include <windows.h>
#include <atomic>
#include "Owners.h"

class TWakeSignal {
public:
    // Makes the event; Ready() is false when the system refused it.
    TWakeSignal();
    TWakeSignal(const TWakeSignal&) = delete;
    TWakeSignal& operator=(const TWakeSignal&) = delete;

    bool Ready() const { return Event.Get() != nullptr; }

    // Any thread: the sleeper's next TakeWake answers true, and a Sleep under way returns. False
    // when the sleeper sleeps and its event could not be set (GetLastError says why): it may
    // then not wake for this call, though the wake stays pending for its next look.
    bool Wake();

    // The sleeper: whether a wake came since its last call, and clears it.
    bool TakeWake();

    // The sleeper: waits until a wake is pending (at once when one is), until one of the count
    // handles in others is signalled, or until timeout (ms) passes. Answers WAIT_OBJECT_0 + i
    // for others[i], WAIT_OBJECT_0 + count for a wake (then TakeWake), WAIT_TIMEOUT, or
    // WAIT_FAILED (a wait the system refused, no event, or more handles than a wait takes; an
    // abandoned mutex among others answers as WaitForMultipleObjects does). A wake already
    // pending wins over the handles.
    DWORD Sleep(const HANDLE* others, DWORD count, DWORD timeout);

private:
    std::atomic<bool> Pending{false};   // a Wake not yet taken
    std::atomic<bool> Sleeping{false};  // the sleeper waits on Event, or is about to
    // Auto-reset: a set that comes after its sleeper has woken for another cause stays until
    // the next wait, which then returns once for nothing (see above).
    TUniqueHandle Event;
};
