#include "ScaleCommThread.h"
#include <algorithm>
#include <vector>
#include "MainThreadQueue.h"

TScaleCommThread::TScaleCommThread(IExchangeSink& owner, std::shared_ptr<TLineShared> shared,
                                   std::unique_ptr<ISerialLine> line, TSerialParity lineNow)
    : Owner(&owner),
      Shared(std::move(shared)),
      Line(std::move(line)),
      Runner(*Line, lineNow, SystemLineClock(), Shared->Trace, Shared->NinthBit),
      HandlerDone(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

TScaleCommThread::~TScaleCommThread() = default;

void TScaleCommThread::AskToEnd() {
    StopAsked = true;
    // A stop the loop's wake does not carry is still seen between two turns: the loop asks for
    // it itself (WorkerLoop.h), and the turn looks at StopAsked after each exchange.
    Loop.Stop();
    if (InHandler) ReleaseDevice();  // the thread waits for the handler and touches no I/O
}

void TScaleCommThread::ReleaseDevice() {
    Line->Close();
    DeviceHeld->store(false);
}

void TScaleCommThread::Detach() {
    // The owner may be gone by the time this thread's next post or handler would run.
    Owner = nullptr;
    TLock lock(ReportLock);  // no post follows once it is released (ProgressDue looks)
    Detached = true;
    MainThreadQueue::Forget(this);
}

namespace {
// The threads let go of by owners that are gone, main thread only. Never waited for: one may be
// blocked in its own handler further down the main thread's stack (a script's dialog inside an
// end event runs the queue), so a thread goes only once it has ended, when its join is at once.
std::vector<std::shared_ptr<TScaleCommThread>>& Graveyard() {
    static auto* threads = new std::vector<std::shared_ptr<TScaleCommThread>>();  // lives as long as threads may
    return *threads;
}
}  // namespace

void TScaleCommThread::Reap(std::shared_ptr<TScaleCommThread> thread) {
    std::vector<std::shared_ptr<TScaleCommThread>>& threads = Graveyard();
    threads.erase(std::remove_if(threads.begin(), threads.end(),
                                 [](const std::shared_ptr<TScaleCommThread>& t) { return !t->Alive(); }),
                  threads.end());
    if (thread && thread->Alive()) threads.push_back(std::move(thread));
}

bool TScaleCommThread::WaitServingQueue() { return Loop.Join(&MainThreadQueue::WaitServingQueue); }

TChainReport TScaleCommThread::TakeReport() {
    TLock lock(ReportLock);
    TChainReport report = std::move(Report);
    Report = TChainReport{};
    return report;
}

uint32_t TScaleCommThread::TakeEnds(TExchangeEnd& last) {
    TLock lock(ReportLock);
    last = LastEnd;
    const uint32_t ended = EndsNoted;
    EndsNoted = 0;
    return ended;
}

bool TScaleCommThread::TryBegin(TScaleExchange& exchange) {
    if (Runner.State() != 0) return false;
    // A start signalled but not taken yet counts as busy too: State is still 0 then. So does
    // a chain between two of its exchanges.
    if (StartSignalled || ChainRunning) return false;
    Pending = std::move(exchange);
    ChainRunning = Pending.Chain != nullptr;
    StartSignalled = true;
    if (!Loop.Wake()) {
        // Not woken, it would never run the exchange: take it back, as if it was never begun.
        exchange = std::move(Pending);
        ChainRunning = false;
        StartSignalled = false;
        return false;
    }
    return true;
}

void TScaleCommThread::RunSignalled() {
    // A start that TryBegin accepted runs even if a stop follows at once: its handler was
    // promised. Only a thread let go of drops it (it may touch nothing of its owner's).
    while (StartSignalled && !Detached) {
        const TRunOutcome outcome = Runner.Run(std::move(Pending), *this);
        ChainRunning = false;
        if (outcome.Ended) RunHandler(outcome);
        LookForTheNextStart();
    }
}

// A script often starts its next exchange a fraction of a millisecond after the end's event (a
// loop of weight reads): looking for that start a moment before going to sleep saves the wake-up
// (a kernel call on each side, about 0.1 ms under Wine). Only after an exchange, so an idle port
// costs nothing.
void TScaleCommThread::LookForTheNextStart() {
    constexpr int64_t LookUs = 500;
    ILineClock& clock = SystemLineClock();
    const int64_t until = clock.Micros() + LookUs;
    while (!StartSignalled && !StopAsked && clock.Micros() < until) Sleep(0);
}

void TScaleCommThread::StepCompleted(const TChainStep& step, bool nextSet, const TExchangeRequest& next) {
    TLock lock(ReportLock);
    Report.Steps.push_back(step);
    if (nextSet) {
        Report.NextSet = true;
        Report.Next = next;
    }
}

void TScaleCommThread::ExchangeEnded(const TExchangeEnd& end) {
    TLock lock(ReportLock);
    LastEnd = end;
    ++EndsNoted;
}

// One post at a time: a queued one takes every step reported until it runs.
void TScaleCommThread::ProgressDue() {
    TLock lock(ReportLock);  // a Detach (which takes it) is never followed by a post
    if (Detached || ProgressPosted.exchange(true)) return;
    const bool posted = MainThreadQueue::Post(this, [this] {
        ProgressPosted = false;
        if (Owner) Owner->ChainProgressed(TakeReport());
    });
    if (!posted) ProgressPosted = false;
}

void TScaleCommThread::RunHandler(const TRunOutcome& outcome) {
    ExchangeEnded(outcome.End);
    TExchangeResult result;
    result.Complete = outcome.Complete;
    result.End = outcome.End;
    result.Received = outcome.Received;
    result.Chain = TakeReport();
    // A thread let go of calls nobody: not even the queue, which its reaper may be waiting in.
    if (Detached) return;
    try {
        MainThreadQueue::Synchronize(
            [this, &result] {
                if (Detached || !Owner) return;  // its owner has let go of it (see Detach)
                // A stopping owner no longer holds this thread: its device goes before the script runs.
                if (StopAsked) ReleaseDevice();
                struct TFlag {
                    bool& Value;
                    ~TFlag() { Value = false; }
                } running{InHandler};
                InHandler = true;
                Owner->ExchangeEnded(std::move(result));
            },
            HandlerDone.Get());
    } catch (...) {
        // The exchange is over either way; a handler's exception must not end the thread.
    }
}
