#include "ScaleCommThread.h"
#include "MainThreadQueue.h"

TScaleCommThread::TScaleCommThread(IExchangeSink& owner, std::shared_ptr<TLineShared> shared,
                                   std::unique_ptr<ISerialLine> line, TSerialParity lineNow)
    : Owner(&owner),
      Shared(std::move(shared)),
      Line(std::move(line)),
      Runner(*Line, lineNow, SystemLineClock(), Shared->Trace, Shared->NinthBit),
      // Made before the thread runs, so StartExchange and Close can signal them at once.
      StopEvent(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      StartEvent(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      HandlerDone(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
    // A thread without every event would end at once or wait on nothing: make none at all.
    for (const TUniqueHandle* event : {&StopEvent, &StartEvent, &HandlerDone})
        if (!event->Get()) return;
    Thread.Reset(CreateThread(nullptr, 0, &TScaleCommThread::ThreadProc, this, CREATE_SUSPENDED, nullptr));
}

TScaleCommThread::~TScaleCommThread() = default;

bool TScaleCommThread::Resume(std::shared_ptr<TScaleCommThread> self) {
    SelfRef = std::move(self);
    if (ResumeThread(Thread.Get()) != DWORD(-1)) return true;
    SelfRef.reset();  // it never runs: nothing may keep it
    return false;
}

void TScaleCommThread::Stop() {
    StopAsked = true;
    // A stop the event does not carry is still seen: the thread looks at StopAsked before it
    // sleeps and after each exchange. The event is this object's own, valid for its whole life
    // (a thread exists only when every event was made), so SetEvent has nothing to fail on.
    SetEvent(StopEvent.Get());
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

bool TScaleCommThread::WaitServingQueue() {
    return MainThreadQueue::WaitServingQueue(Thread.Get(), INFINITE) == WAIT_OBJECT_0;
}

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
    // A thread that is not asleep sees the flag before it sleeps (it looks again after saying
    // it sleeps): no trip to the kernel then.
    if (Sleeping && !SetEvent(StartEvent.Get())) {
        // Not woken, it would never run the exchange: take it back, as if it was never begun.
        exchange = std::move(Pending);
        ChainRunning = false;
        StartSignalled = false;
        return false;
    }
    return true;
}

DWORD WINAPI TScaleCommThread::ThreadProc(void* self) {
    auto* thread = static_cast<TScaleCommThread*>(self);
    // The thread's own reference: a thread its owner let go of ends, and goes, by itself.
    std::shared_ptr<TScaleCommThread> keep = std::move(thread->SelfRef);
    thread->Execute();
    return 0;
}

void TScaleCommThread::Execute() {
    for (;;) {
        // A start that TryBegin accepted runs even if a stop follows at once: its handler was
        // promised. Only a thread let go of drops it (it may touch nothing of its owner's).
        if (StartSignalled && !Detached) {
            const TRunOutcome outcome = Runner.Run(std::move(Pending), *this);
            ChainRunning = false;
            if (outcome.Ended) RunHandler(outcome);
            LookForTheNextStart();
            continue;
        }
        if (StopAsked) break;
        // Going to sleep: a signal left from a start already taken must not wake it at once (a
        // reset that failed would cost one empty turn round the loop, nothing more).
        ResetEvent(StartEvent.Get());
        Sleeping = true;
        if (StopAsked || StartSignalled) {  // came while it said so: look again
            Sleeping = false;
            continue;
        }
        HANDLE events[2] = {StopEvent.Get(), StartEvent.Get()};
        const DWORD woken = WaitForMultipleObjects(2, events, FALSE, INFINITE);
        Sleeping = false;
        if (woken == WAIT_FAILED) break;  // it would fail again at once: end rather than spin
    }
    ReleaseDevice();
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
