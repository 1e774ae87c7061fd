// TScaleCommThread: the exchange thread of one open port. It owns the device (TComLine) and
// does all I/O on it, blocking, on a handle opened without overlapped I/O: a read asks for the
// bytes the exchange is due next and wakes when they have come or the silence limit has passed.
// The exchange itself is TExchangeRunner's (the machine's decisions carried out on the line);
// this thread starts it, stops, and tells the main thread.
//
// Threading contract:
// - Created, begun, stopped and waited for only by its owner (the port) on the main thread. The
//   thread is a TWorkerLoop (base/WorkerLoop.h): a start wakes it, a stop ends it after the
//   starts before it, and no wake is lost.
// - TryBegin hands over the exchange, a value (its request, the record it sends, its chain),
//   while this thread is idle; this thread reads it only after the start event. What comes back
//   is a value too: the received bytes, the chain's steps (TChainReport) and the end. Nothing
//   of the owner's data is reachable from this thread.
// - Only this thread makes driver calls on the handle once it runs (the purges and parity
//   switches too): on a handle without overlapped I/O another thread's call would wait behind
//   a read. No read outlasts one slice (ReadSlice), and an exchange the silence limit, so a
//   stop is taken within it (Windows XP cannot cancel another thread's blocking read).
// - The owner's end of an exchange (IExchangeSink::ExchangeEnded) runs on the main thread
//   through MainThreadQueue::Synchronize; this thread blocks meanwhile, already idle. A chain's
//   progress goes to the owner's ChainProgressed as posted calls nothing waits for.
#pragma once
#include <windows.h>
#include <atomic>
#include <cstdint>
#include <memory>
#include "Owners.h"
#include "ExchangeChain.h"
#include "SerialLine.h"
#include "ExchangeRunner.h"
#include "WorkerLoop.h"
#include "LineNinthBit.h"
#include "LineSettings.h"
#include "WireTrace.h"

// What the port and its threads share: the wire trace (fed by the thread, read and switched by
// the main thread; it guards itself) and how the line makes the ninth bit (written by Open
// before the thread runs, then by the thread; each field one atomic value). Shared, because a
// thread the port let go of still feeds them until it ends; nothing else of the port is.
struct TLineShared {
    TWireTrace Trace;
    TNinthBitState NinthBit;
};

class TScaleCommThread : private IRunnerOwner {
public:
    // Creates the handler's event; Launch makes the thread. owner hears of the
    // exchanges on the main thread (until Detach). The thread takes the open line (a COM port,
    // a network line) and closes it when it releases the device; lineNow is the parity the line
    // is set to. If an event or the thread cannot be made, Launch says so and the destructor
    // closes the line.
    TScaleCommThread(IExchangeSink& owner, std::shared_ptr<TLineShared> shared, std::unique_ptr<ISerialLine> line,
                     TSerialParity lineNow);
    // Stops the loop and waits for its thread (TWorkerLoop). A thread its owner let go of goes
    // on the main thread once it has ended, never from inside a handler of its own: see Reap.
    ~TScaleCommThread();
    TScaleCommThread(const TScaleCommThread&) = delete;
    TScaleCommThread& operator=(const TScaleCommThread&) = delete;

    // Starts the thread. False when it would not start (the thread then never runs).
    bool Launch() { return HandlerDone && Loop.Start(); }
    // The thread runs, or may still: not known to have ended.
    bool Alive() const { return Loop.Running(); }

    // Main thread: begins the exchange, unless one is under way, or signalled and not yet
    // taken, or a chain runs (false: nothing changed, the exchange is left as it was). The
    // exchange drops both queues and sets mark parity for the address byte first.
    bool TryBegin(TScaleExchange& exchange);
    // True until the device is released (the thread's end, or a stop inside its handler); the
    // owner may keep it past the thread's life.
    std::shared_ptr<std::atomic<bool>> HoldsDevice() const { return DeviceHeld; }

    // Main thread: tells the thread to end. No I/O of the thread is outstanding while its
    // handler runs, so the device is released there and then when the handler is running now,
    // else just before a handler that runs later: a script that reconnects from inside the
    // handler finds the device free (a serial port opens exclusively).
    void AskToEnd();
    // Main thread: the owner lets go of a thread that has not ended (closed from inside its own
    // handler, or a wait for it that failed). From now on it tells the owner nothing: no
    // handler, no progress.
    void Detach();
    // Main thread: the last reference to a thread let go of, from an owner that goes itself. It
    // is dropped once the thread has ended (now, or at a later call of Reap), never waited for:
    // its handler may be further down the main thread's stack. Reap(nullptr) only drops those
    // that have ended.
    static void Reap(std::shared_ptr<TScaleCommThread> thread);
    // True on the main thread while a handler of this thread runs.
    bool RunningHandler() const { return InHandler; }
    // Main thread: waits for the thread to end, serving the call queue meanwhile (its handlers
    // run inside the wait). False: it is not known to have ended.
    bool WaitServingQueue();
    // Main thread: what the owner has not heard of the chain yet.
    TChainReport TakeReport();
    // Main thread: how many exchanges have ended since the last call, and the last of them.
    uint32_t TakeEnds(TExchangeEnd& last);

private:
    // The loop's turn: the exchanges TryBegin signalled, one after another.
    void RunSignalled();
    void RunHandler(const TRunOutcome& outcome);
    void LookForTheNextStart();
    void ReleaseDevice();
    // The runner's word (this thread).
    bool Stopping() const override { return StopAsked; }
    void Started() override { StartSignalled = false; }
    void StepCompleted(const TChainStep& step, bool nextSet, const TExchangeRequest& next) override;
    void ExchangeEnded(const TExchangeEnd& end) override;
    void ProgressDue() override;

    IExchangeSink* Owner;  // main thread only; null once detached
    const std::shared_ptr<TLineShared> Shared;
    // True from TryBegin's signal until the exchange has taken it (the runner's State is still 0
    // then).
    std::atomic<bool> StartSignalled{false};
    const std::unique_ptr<ISerialLine> Line;  // never null
    TExchangeRunner Runner;
    TScaleExchange Pending;                 // written by TryBegin while idle, taken by the thread
    std::atomic<bool> ChainRunning{false};  // from TryBegin of a chain until it has ended
    // What the owner has not heard of yet (TakeReport), and the ends so far, under ReportLock:
    // this thread adds, the main thread takes.
    TCriticalSection ReportLock;
    TChainReport Report;
    TExchangeEnd LastEnd;
    uint32_t EndsNoted = 0;
    std::atomic<bool> ProgressPosted{false};  // a progress post is queued and has not run

    TUniqueHandle HandlerDone;  // signalled by the main thread when a handler call has run
    bool InHandler = false;     // main thread only
    std::shared_ptr<std::atomic<bool>> DeviceHeld = std::make_shared<std::atomic<bool>>(true);
    std::atomic<bool> StopAsked{false};  // AskToEnd was called (on the main thread)
    std::atomic<bool> Detached{false};
    // Last: its thread runs the turn on every member above, and its destructor (which joins
    // that thread) runs first. The finish lets go of the device.
    TWorkerLoop Loop{[this] { RunSignalled(); }, [this] { ReleaseDevice(); }};
};
