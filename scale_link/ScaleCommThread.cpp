#include "ScaleCommThread.h"
#include <cstring>
#include "MainThreadQueue.h"
#include "LineClock.h"
#include "LineSettings.h"
#include "NinthBit.h"
#include "ReadTiming.h"

namespace {
constexpr uint32_t LargestRecord = 126;
// A chain's progress reaches the main thread at most this often (ms): each post costs the hop
// between two exchanges two calls to the system, and an icon needs no more.
constexpr uint32_t ProgressInterval = 50;
// How long a read record that may be shifted waits for a byte behind its end byte (ms): such a
// byte comes one byte time (1.15 ms) after it, and a UART's receive FIFO may keep a lone byte
// four byte times more before the driver sees it.
constexpr uint32_t SettleMs = 6;
constexpr uint32_t LineBaud = 9600;

int64_t NowMicros() {
    static const int64_t perSecond = [] {
        LARGE_INTEGER frequency;
        return QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0 ? int64_t(frequency.QuadPart) : 0;
    }();
    if (perSecond == 0) return int64_t(GetTickCount()) * 1000;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart / perSecond * 1000000 + now.QuadPart % perSecond * 1000000 / perSecond;
}

// Until the performance counter reaches `until`: gives up the processor turn by turn, and sleeps
// only while more than 20 ms are left (a sleep of Windows' default timer ends up to 15.6 ms
// late; the waits here are a byte time or a few).
void WaitUntilMicros(int64_t until) {
    for (;;) {
        const int64_t left = until - NowMicros();
        if (left <= 0) return;
        if (left > 20000) {
            Sleep(DWORD(left / 1000 - 16));
        } else {
            Sleep(0);  // the rest of the turn to any thread ready to run
        }
    }
}
}  // namespace

TScaleCommThread::TScaleCommThread(IExchangeSink& owner, std::shared_ptr<TLineShared> shared, HANDLE handle,
                                   const DCB& lineState, TUniqueHandle claim)
    : Owner(&owner),
      Shared(std::move(shared)),
      Trace(Shared->Trace),
      NinthBit(Shared->NinthBit),
      Handle(handle),
      Claim(std::move(claim)),
      LineState(lineState),
      // Made before the thread runs, so StartExchange and Close can signal them at once.
      StopEvent(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      StartEvent(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      HandlerDone(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
    Emulating = NinthBit.Mode == uint8_t(TNinthBitMode::Emulated);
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
    Stopping = true;
    // A stop the event does not carry is still seen: the thread looks at Stopping before it
    // sleeps and after each exchange.
    SetEvent(StopEvent.Get());
    if (InHandler) ReleaseDevice();  // the thread waits for the handler and touches no I/O
}

void TScaleCommThread::ReleaseDevice() {
    Handle.Reset();
    Claim.Reset();  // after the device: a claim that is gone means a device that is free
    DeviceHeld->store(false);
}

void TScaleCommThread::Detach() {
    // The owner may be gone by the time this thread's next post or handler would run.
    Owner = nullptr;
    TLock lock(ReportLock);  // no post follows once it is released (PostProgress looks)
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
    if (State != 0) return false;
    // A start signalled but not taken yet counts as busy too: State is still 0 then. So does
    // a chain between two of its exchanges.
    if (StartSignalled || ChainRunning) return false;
    Request = exchange.Request;
    Record = exchange.Record;
    Chain = std::move(exchange.Chain);
    ChainRunning = Chain != nullptr;
    StartSignalled = true;
    // A thread that is not asleep sees the flag before it sleeps (it looks again after saying
    // it sleeps): no trip to the kernel then.
    if (Sleeping) SetEvent(StartEvent.Get());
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
    State = 0;
    for (;;) {
        // A start that TryBegin accepted runs even if a stop follows at once: its handler was
        // promised. Only a thread let go of drops it (it may touch nothing of its owner's).
        if (StartSignalled && !Detached) {
            RunExchange();
            continue;
        }
        if (Stopping) break;
        // Going to sleep: a signal left from a start already taken must not wake it at once.
        ResetEvent(StartEvent.Get());
        Sleeping = true;
        if (Stopping || StartSignalled) {  // came while it said so: look again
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

// One exchange, and the ones its chain sets up after it.
void TScaleCommThread::RunExchange() {
    bool followsChainStep = false;
    do {
        ChainGoesOn = false;
        RunOneExchange(followsChainStep);
        followsChainStep = ChainGoesOn;
    } while (ChainGoesOn);
}

void TScaleCommThread::RunOneExchange(bool followsChainStep) {
    const TExchangeRequest request = Request;
    // Both queues in one trip to the driver: what came while the port was idle is dropped. Not
    // between two exchanges of a chain: the last one has just ended with an empty input queue
    // (ByteFollowsEnd looked), so whatever comes now is a byte after its end, and it must fail
    // this exchange at its address instead of being dropped. The line's other settings
    // are the ones Open wrote and nothing else changes them, so only the parity is written back.
    if (!followsChainStep) Purge(true, true);
    // Once more, at once, when a scale deaf to mark/space is asked with even/odd (RetryEmulated).
    do {
        Retrying = false;
        if (Trace.On())
            Trace.RecordExchangeBegins(request.ScaleNumber, request.Command, request.SubCode, request.GoodsNumber);
        const TExchangeAction start = Machine.Start(request, LineClockMs());
        Filled = 0;
        ParityRefused = false;
        Perform(start, nullptr, true);
        StartSignalled = false;
        while (Machine.State() != TExchangeState::Idle) ReadDue();
    } while (Retrying);
}

// One blocking read of what the exchange is due next (a handshake byte, or the rest of the
// record with the end byte behind it), then the machine's step. A read ends when its bytes have
// come, a gap after the last of them, or when its slice has passed. No slice reaches past the
// silence limit (the last one is cut to what is left of it); the bytes are judged by when they
// came (the machine refuses one after the limit), and the next silence counts from the last
// byte's arrival, not from the end of the gap that ended the read.
void TScaleCommThread::ReadDue() {
    if (ProgressDue) PostDueProgress();
    uint32_t queued = 0;
    if (LineDown && !QueryLine(queued)) {
        // Still gone: no read (it would spin), the rest of the silence waited out.
        WaitOutSilence();
        Perform(Machine.Quiet(LineClockMs()), nullptr);
        return;
    }
    const uint32_t begun = LineClockMs();
    const uint32_t left = Machine.WaitLimit(begun);
    if (left == 0) {
        Perform(Machine.Quiet(begun), nullptr);
        return;
    }
    SetReadSlice(left < ReadSlice ? left : ReadSlice);
    const uint32_t wanted = Machine.BytesWanted(sizeof(Received));
    DWORD got = 0;
    const bool read = ReadFile(Handle.Get(), Received, wanted, &got, nullptr) != FALSE;
    const uint32_t now = LineClockMs();
    if (!read) {
        got = 0;
        Machine.NoteDeviceVanished(GetLastError());  // the device refuses reads
    }
    if (got > wanted) got = wanted;
    const uint32_t took = now - begun;
    if (got > 0) {
        if (Trace.On()) Trace.RecordReceived(Received, got);
        const TReadTimes times = ReadTimes(begun, now, got, got < wanted && took < Slice, ReadGap);
        Perform(Machine.Receive(Received, got, times.ArrivedBy, times.LastAt), Received);
        return;
    }
    if (!read || !QueryLine(queued)) {
        // A vanished device (adapter pulled, pty closed) answers every read at once (Wine spins
        // inside the read until its slice ends): block for the rest of the silence instead, so
        // the exchange fails on time without spinning.
        WaitOutSilence();
    } else if (queued > 0) {
        return;  // came as the read gave up: the next read takes it, and judges its time
    } else if (took < Slice / 2) {
        Sleep(1);  // a driver that ends reads early is not spun on
    }
    Perform(Machine.Quiet(LineClockMs()), nullptr);
}

// The read time-out in force: ReadSlice, or less for the last part of a silence. Only a silence
// close to the limit changes it (twice: there and back), so an exchange whose bytes come in time
// costs no call for it.
void TScaleCommThread::SetReadSlice(uint32_t slice) {
    if (slice == Slice) return;
    COMMTIMEOUTS timeouts = ScaleTimeouts();
    timeouts.ReadTotalTimeoutConstant = slice;
    // A refused one leaves the longer slice in force; Slice says so, and the machine then
    // refuses a byte that such a read brings after the limit.
    if (SetCommTimeouts(Handle.Get(), &timeouts)) Slice = slice;
}

// Asks the driver how the line is, and how many bytes it holds: false when the device does not
// answer. Line errors (framing, overrun, parity) are cleared; they are noted for diagnostics only.
bool TScaleCommThread::QueryLine(uint32_t& queued) {
    DWORD errors = 0;
    COMSTAT status{};
    LineDown = !ClearCommError(Handle.Get(), &errors, &status);
    if (LineDown) {
        Machine.NoteDeviceVanished(GetLastError());
        return false;
    }
    Machine.NoteLineErrors(errors & (CE_FRAME | CE_RXPARITY | CE_OVERRUN | CE_RXOVER));
    queued = status.cbInQue;
    return true;
}

// Until the silence limit has passed by the clock the machine is given (a sleep may end a
// tick early).
void TScaleCommThread::WaitOutSilence() {
    for (;;) {
        const uint32_t left = Machine.WaitLimit(LineClockMs());
        if (left == 0 || left == TExchangeMachine::NoLimit) return;
        Sleep(left);
    }
}

// A device that refuses a parity switch would get the next bytes with the wrong parity: they
// are not sent, and the exchange ends by silence as after a failed write.
void TScaleCommThread::SwitchParity(uint8_t parity) {
    if (ParityRefused) return;
    if (SetDeviceParity(Handle.Get(), LineState, parity)) {
        SendParity = parity;
        return;
    }
    ParityRefused = true;
    Machine.NoteWriteFailed(GetLastError());
}

// The bytes of one write of the exchange: the address (its ninth bit 1) or bytes after it (0).
void TScaleCommThread::SendBytes(const uint8_t* bytes, uint32_t count, bool address) {
    if (Emulating) {
        SendEmulated(bytes, count, address);
        return;
    }
    SwitchParity(address ? MARKPARITY : SPACEPARITY);
    if (!ParityRefused) WriteBytes(bytes, count);
}

// Even or odd parity per byte, so that its parity bit is the ninth bit; the bytes that need the
// same parity go in one write. Before a switch the line must be idle: a USB adapter's driver
// has taken the bytes long before its chip has sent them, so the switch waits their line time
// after their write (a switch sooner would change the parity of bytes still on their way).
void TScaleCommThread::SendEmulated(const uint8_t* bytes, uint32_t count, bool address) {
    for (const TParityRun& run : PlanNinthBit(bytes, count, address)) {
        const uint8_t parity = run.Parity == TLineParity::Even ? EVENPARITY : ODDPARITY;
        if (parity != LineState.Parity) {
            WaitUntilMicros(LineBusyUntil);
            SwitchParity(parity);
            ++NinthBit.Switches;
        }
        if (ParityRefused) return;
        // The trace shows the ninth bit the bytes carry.
        SendParity = address ? MARKPARITY : SPACEPARITY;
        WriteBytes(bytes + run.First, uint32_t(run.Count));
        // From the write's return: the driver (or a USB adapter's chip) has them then, and
        // sends them within their line time.
        LineBusyUntil = NowMicros() + RunLineMicros(run, LineBaud);
    }
}

// A scale has answered its address: the way the line makes the ninth bit works.
void TScaleCommThread::NoteAddressAnswered() {
    if (OnTrial) {
        OnTrial = false;
        NinthBit.Learnt = uint8_t(TNinthBitLearnt::ScaleDeaf);
    }
    NinthBit.MayFallBack = false;
    NinthBit.BothTried = false;
    NinthBit.Answered = true;
}

// A scale silent at its address on a line that may fall back to even/odd, before any scale
// has answered: its exchange starts again at once with even/odd (the one silence the script
// sees is the second one, when that is silent too).
bool TScaleCommThread::RetryEmulated() {
    const TExchangeEnd& end = Machine.LastEnd();
    if (Emulating || Stopping || !NinthBit.MayFallBack) return false;
    if (end.Cause != TExchangeCause::Silence || end.Step != TExchangeState::AwaitAddressAck) return false;
    Emulating = true;
    OnTrial = true;
    Retrying = true;
    NinthBit.Mode = uint8_t(TNinthBitMode::Emulated);
    return true;
}

// The trial exchange failed before its address was answered: back to mark/space.
void TScaleCommThread::GiveUpTrial() {
    if (!OnTrial) return;
    OnTrial = false;
    Emulating = false;
    NinthBit.Mode = uint8_t(TNinthBitMode::MarkSpace);
    NinthBit.BothTried = true;
}

void TScaleCommThread::Perform(const TExchangeAction& action, const uint8_t* received, bool address) {
    // Published first: State is 0 before a handler runs, so it may start the next exchange.
    State = uint8_t(Machine.State());
    if (action.CopyCount > 0 && Request.HasData) {
        const uint32_t room = TRecordBytes::Capacity - Filled;
        const uint32_t count = action.CopyCount < room ? action.CopyCount : room;
        std::memcpy(Record.Bytes + Filled, received, count);
        Filled += count;
    }
    // On its own handle and settings: a close under way has already taken this thread from its
    // owner.
    // The address's acknowledgement, the one step that asks for space parity.
    if (action.SpaceParity) NoteAddressAnswered();
    if (action.SendCount > 0) {
        SendBytes(action.Send, action.SendCount, address);
        Machine.Sent(LineClockMs());
    }
    if (action.SendRecord > 0) {
        // The request's own copy: the caller's record may change meanwhile.
        if (Request.HasData) SendBytes(Record.Bytes, action.SendRecord < LargestRecord ? action.SendRecord : LargestRecord, false);
        Machine.Sent(LineClockMs());
    }
    if (action.Purge) Purge(true, true);
    if (action.Outcome == TExchangeOutcome::Running) return;
    bool complete = action.Outcome == TExchangeOutcome::Complete;
    // The line errors gathered by the driver until now, before the handler reads the end; of a
    // completed exchange the same call says whether a byte came behind its end byte.
    if (complete) {
        complete = !ByteFollowsEnd(false);
    } else if (!Machine.LastEnd().SystemError) {
        uint32_t queued = 0;
        QueryLine(queued);
    }
    auto traceEnd = [this] {
        if (Trace.On())
            Trace.RecordExchangeEnds(uint8_t(Machine.LastEnd().Cause), uint8_t(Machine.LastEnd().Step));
    };
    if (!complete && RetryEmulated()) {
        traceEnd();
        return;
    }
    if (!complete) GiveUpTrial();
    // A chain goes on at once: a byte after this end byte that comes later fails the next
    // exchange, whose start drops nothing.
    if (complete && ContinueChain()) {
        traceEnd();
        return;
    }
    // The operation ends here, and a read record that begins like the acknowledgement before it
    // goes to the script only once the byte that would follow a doubled one has had its time.
    if (complete && Machine.MayBeShifted() && ByteFollowsEnd(true)) complete = false;
    traceEnd();
    ChainRunning = false;
    ProgressDue = false;  // a failed exchange's chain ends: its end shows the last state
    RunHandler(complete);
}

// Right after an end byte: true when another byte has come behind it (after SettleMs, when
// settle is asked), and the exchange has then failed, with its record as it was before the
// exchange. One call to the driver when nothing came.
bool TScaleCommThread::ByteFollowsEnd(bool settle) {
    if (settle) Sleep(SettleMs);
    uint32_t queued = 0;
    if (!QueryLine(queued) || queued == 0) return false;
    uint8_t came = 0;
    DWORD got = 0;
    // It is queued: the read returns at once. The byte is noted for diagnostics.
    if (ReadFile(Handle.Get(), &came, 1, &got, nullptr) && got == 1 && Trace.On()) Trace.RecordReceived(&came, 1);
    const TExchangeAction failed = Machine.ByteAfterEnd(got == 1 ? came : 0);
    State = uint8_t(Machine.State());
    Filled = 0;  // a shifted record is not taken: none of it goes to the caller
    if (failed.Purge) Purge(true, true);
    return true;
}

// Notes the end of the exchange just over, for the owner's diagnostics.
void TScaleCommThread::NoteEnd() {
    TLock lock(ReportLock);
    LastEnd = Machine.LastEnd();
    ++EndsNoted;
}

// A chain's exchange has completed: the step goes to the report, the chain sets up the next
// one, and this thread runs it at once. False when there is no chain (or it is complete): the
// handler runs. A stopped thread asks the chain all the same (the step it would run next is the
// one that counts as cut, and the report says so), but runs neither that step nor a handler:
// the close ends the operation.
bool TScaleCommThread::ContinueChain() {
    if (!Chain) return false;
    TChainStep step;
    step.Request = Request;
    step.Received = Record;
    step.Received.Length = uint16_t(Filled);
    TExchangeRequest next = Request;
    TRecordBytes send;
    const bool goesOn = Chain->Next(next, send, step.EntryEnded);
    const bool stopping = Stopping;  // read once: the report and the run must agree
    // At most one post per ProgressInterval (the chain's end shows the last state anyway).
    // Not here, between two exchanges: measured under Wine, a post and the main thread it wakes
    // add about 0.2 ms to the hop, which doubles it. It goes out once the next exchange waits on
    // its record (PostDueProgress).
    if (step.EntryEnded && GetTickCount() - LastProgressPost >= ProgressInterval) ProgressDue = true;
    {
        TLock lock(ReportLock);
        Report.Steps.push_back(step);
        if (goesOn && stopping) {
            Report.NextSet = true;
            Report.Next = next;
        }
    }
    if (!goesOn) {
        ProgressDue = false;  // the end reports the last steps
        return false;
    }
    NoteEnd();
    Request = next;
    Record = send;
    if (stopping) {
        ChainRunning = false;
        ProgressDue = false;
        return true;
    }
    ChainGoesOn = true;
    return true;
}

// A chain's progress, posted while the exchange waits for its record to come (a receive) or for
// the end byte after it went out (a send): the line is busy for the record's 70 ms then, so the
// post and what it wakes on the main thread delay no byte. Until then it stays due; a chain that
// ends first drops it (the end reports the last steps).
void TScaleCommThread::PostDueProgress() {
    const TExchangeState state = Machine.State();
    if (state != TExchangeState::ReceivingData && state != TExchangeState::AwaitEnd) return;
    ProgressDue = false;
    PostProgress();
    LastProgressPost = GetTickCount();
}

// One post at a time: a queued one takes every step reported until it runs.
void TScaleCommThread::PostProgress() {
    TLock lock(ReportLock);  // a Detach (which takes it) is never followed by a post
    if (Detached || ProgressPosted.exchange(true)) return;
    const bool posted = MainThreadQueue::Post(this, [this] {
        ProgressPosted = false;
        if (Owner) Owner->ChainProgressed(TakeReport());
    });
    if (!posted) ProgressPosted = false;
}

void TScaleCommThread::RunHandler(bool complete) {
    NoteEnd();
    TExchangeResult result;
    result.Complete = complete;
    result.End = Machine.LastEnd();
    result.Received = Record;
    result.Received.Length = uint16_t(Filled);
    result.Chain = TakeReport();
    Chain.reset();
    try {
        MainThreadQueue::Synchronize(
            [this, &result] {
                if (Detached || !Owner) return;  // its owner has let go of it (see Detach)
                // A stopping owner no longer holds this thread: its device goes before the script runs.
                if (Stopping) ReleaseDevice();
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

// Waits for its own completion; the write time-outs set at open bound it.
// A failed write changes nothing here (the exchange then ends by silence); it is noted for
// diagnostics.
void TScaleCommThread::WriteBytes(const uint8_t* buffer, uint32_t count) {
    if (Trace.On()) Trace.RecordSent(buffer, count, SendParity);
    DWORD put = 0;
    const bool written = WriteFile(Handle.Get(), buffer, count, &put, nullptr) != FALSE;
    if (!written)
        Machine.NoteWriteFailed(GetLastError());
    else if (put < count)
        Machine.NoteWriteFailed(ERROR_WRITE_FAULT);
}

// Both directions in one trip to the driver when both are asked. A purge the driver refuses
// leaves old bytes behind: the exchange machine then meets them as wrong bytes, so the failure is
// noted like a line that went down.
void TScaleCommThread::Purge(bool input, bool output) {
    DWORD flags = 0;
    if (input) flags |= PURGE_RXABORT | PURGE_RXCLEAR;
    if (output) flags |= PURGE_TXABORT | PURGE_TXCLEAR;
    if (!PurgeComm(Handle.Get(), flags)) Machine.NoteDeviceVanished(GetLastError());
}
