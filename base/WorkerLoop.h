// TWorkerLoop: a thread of its own that runs its owner's turn each time it is woken, until it
// is stopped. The owner keeps its work (a queue, a start signal) under its own lock or atomics;
// the loop only carries the wake-ups, the stop and the thread, and owns its thread and events.
//
// Threading contract:
// - Constructed, started, joined and destroyed by its owner's thread. Wake and Stop run on any
//   thread; WaitServed on one thread at a time that is not the loop's.
// - The turn runs on the loop's thread only, never two at once, after every Wake: a wake that
//   comes while a turn runs gets a turn of its own after it, so work published before a Wake
//   is always seen by a turn that begins after it. Several wakes before a turn are one turn.
// - Stop is taken between turns: every wake before it is served first, and a turn may ask
//   Stopping() to cut its work short. The loop then runs its finish and ends; nothing of it
//   runs after Join or the destructor has returned.
// - The turn must not wait for the thread that joins or destroys the loop while that thread
//   does so, unless the join serves what it waits for (a turn that waits for the main thread
//   is joined with MainThreadQueue::WaitServingQueue). The loop is never destroyed from its own
//   turn or finish: nothing could wait for its thread then.
#pragma once
#include <windows.h>
#include <atomic>
#include <functional>
#include "Owners.h"
#include "WakeSignal.h"

class TWorkerLoop {
public:
    // How a join waits for the thread: WaitForSingleObject, or a wait of the same shape that
    // serves something meanwhile (MainThreadQueue::WaitServingQueue, when a turn may wait for
    // the main thread).
    using TJoinWait = DWORD (*)(HANDLE thread, DWORD timeout);

    // turn: what the loop's thread does after a wake; finish (may be empty): what it does last,
    // once, after its last turn (a thread that owns a device lets go of it there). Makes the
    // events; no thread yet.
    explicit TWorkerLoop(std::function<void()> turn, std::function<void()> finish = {});
    // Stops the loop and waits for its thread (a plain wait), unless Join has seen it end. Should
    // that wait fail, it watches the flag the thread sets as its last touch of the object.
    ~TWorkerLoop();
    TWorkerLoop(const TWorkerLoop&) = delete;
    TWorkerLoop& operator=(const TWorkerLoop&) = delete;

    // Makes the thread, once. False when an event or the thread could not be made (GetLastError
    // says why), or it was started before; without a thread no turn ever runs.
    bool Start();
    // Started, and its thread not known to have ended.
    bool Running() const { return Started.load() && !Ended.load(); }

    // Any thread, after publishing the work: a turn follows. False when none is promised: the
    // loop has no thread, has ended or been stopped, or the system refused the wake. The owner
    // then does the work without the loop (the work may still be taken by a turn too).
    bool Wake();
    // Any thread: asks the loop to end once every wake before it is served, and wakes it; a turn
    // runs for the stop only if a wake came with it. Returns at once; false when the system
    // refused the wake (the destructor copes with that).
    bool Stop();
    // True once Stop was called (for the turn, to cut its work short).
    bool Stopping() const { return StopAsked.load(); }

    // Not on the loop's thread: blocks until every wake given before the call has been served
    // by a turn that ended, or timeout (ms) passes. False on timeout, or when the loop ended or
    // its wait failed with wakes unserved: the owner then does the work itself.
    bool WaitServed(DWORD timeout = INFINITE);

    // After Stop, on the owner's thread: waits with wait until the thread has ended. True once
    // it has (at once without a thread); false when the wait failed or timed out.
    bool Join(TJoinWait wait = nullptr, DWORD timeout = INFINITE);

private:
    static DWORD WINAPI ThreadProc(void* self);
    void Run();

    const std::function<void()> Turn;
    const std::function<void()> Finish;
    TWakeSignal Signal;
    TUniqueHandle TurnDone;  // auto-reset: a turn has ended (WaitServed's one waiter)
    TUniqueHandle Thread;
    std::atomic<bool> Started{false};
    std::atomic<bool> StopAsked{false};
    std::atomic<bool> Ended{false};   // the thread has left its loop and touches nothing more
    std::atomic<bool> Joined{false};  // its end was seen by Join
    std::atomic<unsigned long> Wakes{0};   // wakes given
    std::atomic<unsigned long> Served{0};  // wakes whose work a finished turn has seen
};
