#include "WakeSignal.h"

TWakeSignal::TWakeSignal() : Event(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}

bool TWakeSignal::Wake() {
    // Both flags are sequentially consistent: of the waker's store of Pending and the sleeper's
    // store of Sleeping, each side's later load sees at least the other's store, so either the
    // sleeper sees the wake before it waits or the waker sees it sleeping and sets the event.
    Pending.store(true);
    if (!Sleeping.load()) return true;
    return SetEvent(Event.Get()) != FALSE;
}

bool TWakeSignal::TakeWake() { return Pending.exchange(false); }

DWORD TWakeSignal::Sleep(const HANDLE* others, DWORD count, DWORD timeout) {
    const DWORD woken = WAIT_OBJECT_0 + count;
    if (Pending.load()) return woken;
    if (!Ready() || count >= MAXIMUM_WAIT_OBJECTS) return WAIT_FAILED;
    HANDLE handles[MAXIMUM_WAIT_OBJECTS];
    for (DWORD i = 0; i < count; ++i) handles[i] = others[i];
    handles[count] = Event.Get();
    Sleeping.store(true);
    // Came while it said so: the waker may have looked before the store and set nothing.
    if (Pending.load()) {
        Sleeping.store(false);
        return woken;
    }
    const DWORD answer = WaitForMultipleObjects(count + 1, handles, FALSE, timeout);
    Sleeping.store(false);
    return answer;
}
