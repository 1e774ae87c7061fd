#include "ScaleCommThread.h"
#include <cstring>
#include "MainThreadQueue.h"
#include "LineSettings.h"

namespace {
constexpr uint32_t LargestRecord = 126;
}  // namespace

TScaleCommThread::TScaleCommThread(TCommThreadLinks links, HANDLE handle, const DCB& lineState)
    : Links(std::move(links)),
      Handle(handle),
      LineState(lineState),
      // Made before the thread runs, so StartExchange and Close can signal them at once.
      StopEvent(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      StartEvent(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      WaitEvent(CreateEventA(nullptr, TRUE, TRUE, nullptr)),
      ReadEvent(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      WriteEvent(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      HandlerDone(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
    // A thread without every event would end at once or wait on nothing: make none at all.
    for (const TUniqueHandle* event : {&StopEvent, &StartEvent, &WaitEvent, &ReadEvent, &WriteEvent, &HandlerDone})
        if (!event->Get()) return;
    Thread.Reset(CreateThread(nullptr, 0, &TScaleCommThread::ThreadProc, this, CREATE_SUSPENDED, nullptr));
}

TScaleCommThread::~TScaleCommThread() = default;

void TScaleCommThread::Resume() { ResumeThread(Thread.Get()); }

void TScaleCommThread::Stop() {
    Stopping = true;
    SetEvent(StopEvent.Get());
    if (InHandler) Handle.Reset();  // the thread waits for the handler and touches no I/O
}

void TScaleCommThread::Detach() {
    // From here on the thread touches nothing of its owner's: neither the record it was given
    // (the owner may free it) nor its owner's end of an exchange (the close ends the operation,
    // and the handlers may be another thread's by now).
    {
        TLock lock(Links.DataLock);
        Data = nullptr;
    }
    Detached = true;
}

bool TScaleCommThread::WaitServingQueue() {
    return MainThreadQueue::WaitServingQueue(Thread.Get(), INFINITE) == WAIT_OBJECT_0;
}

bool TScaleCommThread::TryBegin(const TExchangeRequest& request, uint8_t* record) {
    if (State != 0) return false;
    // A start signalled but not taken yet counts as busy too: State is still 0 then.
    if (StartSignalled) return false;
    Request = request;
    Request.HasData = record != nullptr;
    {
        TLock lock(Links.DataLock);
        Data = record;
    }
    // Both queues in one trip to the driver. The line's other settings are the ones Open wrote
    // and nothing else changes them, so only the parity is written back.
    PurgeComm(Handle.Get(), PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR);
    SetDeviceParity(Handle.Get(), LineState, MARKPARITY);
    StartSignalled = true;
    // A thread that is not asleep sees the flag before it sleeps (it looks again after saying
    // it sleeps): no trip to the kernel then.
    if (Sleeping) SetEvent(StartEvent.Get());
    return true;
}

DWORD WINAPI TScaleCommThread::ThreadProc(void* self) {
    auto* thread = static_cast<TScaleCommThread*>(self);
    thread->Execute();
    if (thread->Detached) delete thread;  // its port is gone; nobody else will
    return 0;
}

void TScaleCommThread::Execute() {
    State = 0;
    for (;;) {
        if (Stopping) break;  // a stop wins over a start found beside it
        if (StartSignalled) {
            RunExchange();
            continue;
        }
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
        if (woken == WAIT_OBJECT_0) break;  // first in the list: a stop wins over a start
        if (woken == WAIT_OBJECT_0 + 1) {
            // Taken when it was signalled, as before: a stop that comes after it ends the thread
            // only once this exchange has ended.
            RunExchange();
            continue;
        }
        if (woken == WAIT_FAILED) break;  // it would fail again at once: end rather than spin
    }
    Handle.Reset();
}

void TScaleCommThread::RunExchange() {
    const TExchangeRequest request = Request;
    HasEarlyByte = false;
    SendParity = MARKPARITY;  // TryBegin has set it
    if (Links.Trace.On())
        Links.Trace.RecordExchangeBegins(request.ScaleNumber, request.Command, request.SubCode, request.GoodsNumber);
    Perform(Machine.Start(request, GetTickCount()), nullptr);
    StartSignalled = false;

    while (Machine.State() != TExchangeState::Idle) {
        switch (WaitForInput()) {
        case TWake::Bytes: {
            uint32_t wanted = Machine.BytesWanted(Available);
            if (wanted > sizeof(Received)) wanted = sizeof(Received);
            const uint32_t got = ReadBytes(Received, wanted);
            Perform(Machine.Receive(Received, got, GetTickCount()), Received);
            break;
        }
        case TWake::Quiet: Perform(Machine.Quiet(GetTickCount()), nullptr); break;
        case TWake::LineDown:
            WaitOutSilence();
            Perform(Machine.Quiet(GetTickCount()), nullptr);
            break;
        }
    }
}

// Waits for the next receive event, at most until the silence limit. The wait is a pending
// one-byte read: it completes the moment a byte arrives, with no polling. (A WaitCommEvent
// loop costs about 2 ms per byte under Wine, which polls the line for it, and Wine keeps
// memory for every such wait.) The byte it brings is handed to the next ReadBytes first, so
// the state machine sees the bytes in order, as if they had all stayed queued.
TScaleCommThread::TWake TScaleCommThread::WaitForInput() {
    if (!QueryInput()) return TWake::LineDown;
    if (Available > 0) return TWake::Bytes;
    OVERLAPPED overlapped{};
    overlapped.hEvent = WaitEvent.Get();
    ResetEvent(WaitEvent.Get());
    DWORD got = 0;
    bool timedOut = false;
    if (!ReadFile(Handle.Get(), &EarlyByte, 1, &got, &overlapped)) {
        if (GetLastError() != ERROR_IO_PENDING) {  // the device refuses reads
            Machine.NoteDeviceVanished(GetLastError());
            return TWake::LineDown;
        }
        if (WaitForSingleObject(WaitEvent.Get(), Machine.WaitLimit(GetTickCount())) != WAIT_OBJECT_0) {
            CancelIo(Handle.Get());
            timedOut = true;
        }
        // A cancelled read completes too; a byte that came just before the cancel is kept.
        GetOverlappedResult(Handle.Get(), &overlapped, &got, TRUE);
    }
    if (got == 1) {
        HasEarlyByte = true;
        // A handshake step takes this one byte; whatever came behind it stays queued for the
        // next wait, which counts the queue first. Only the read phase needs the count now.
        if (Machine.State() != TExchangeState::ReceivingData) {
            Available = 1;
            return TWake::Bytes;
        }
        if (!QueryInput()) return TWake::LineDown;
        Available += 1;
        return TWake::Bytes;
    }
    // A read that ended empty before the limit (a driver's own time-out): don't spin on it.
    if (!timedOut) Sleep(1);
    return TWake::Quiet;
}

// Refreshes Available from the driver's input queue; false when the device does not answer.
// Line errors (framing, overrun, parity) are cleared; they are noted for diagnostics only.
bool TScaleCommThread::QueryInput() {
    DWORD errors = 0;
    COMSTAT status{};
    if (!ClearCommError(Handle.Get(), &errors, &status)) {
        Machine.NoteDeviceVanished(GetLastError());
        return false;
    }
    Machine.NoteLineErrors(errors & (CE_FRAME | CE_RXPARITY | CE_OVERRUN | CE_RXOVER));
    Available = status.cbInQue;
    return true;
}

// The device is gone (adapter pulled, pty closed): every wait would fail at once. Block for the
// rest of the silence instead, so the exchange fails on time without spinning.
void TScaleCommThread::WaitOutSilence() {
    const uint32_t left = Machine.WaitLimit(GetTickCount());
    if (left > 0 && left != TExchangeMachine::NoLimit) Sleep(left);
}

void TScaleCommThread::Perform(const TExchangeAction& action, const uint8_t* received) {
    // Published first: State is 0 before a handler runs, so it may start the next exchange.
    State = uint8_t(Machine.State());
    if (action.CopyCount > 0) {
        TLock lock(Links.DataLock);
        if (Data) {
            std::memcpy(Data, received, action.CopyCount);
            Data += action.CopyCount;
        }
    }
    // On its own handle and settings: a close under way has already taken this thread from its
    // owner.
    if (action.SpaceParity) {
        SetDeviceParity(Handle.Get(), LineState, SPACEPARITY);
        SendParity = SPACEPARITY;
    }
    if (action.SendCount > 0) {
        WriteBytes(action.Send, action.SendCount);
        Machine.Sent(GetTickCount());
    }
    if (action.SendRecord > 0) {
        // A snapshot taken under the lock, then written: the main thread may touch the record
        // meanwhile without tearing what goes on the wire.
        uint8_t record[LargestRecord];
        const uint32_t length = action.SendRecord < LargestRecord ? action.SendRecord : LargestRecord;
        bool taken = false;
        {
            TLock lock(Links.DataLock);
            if (Data) {
                std::memcpy(record, Data, length);
                taken = true;
            }
        }
        if (taken) WriteBytes(record, length);  // a detached thread has no record: it sends nothing
        Machine.Sent(GetTickCount());
    }
    if (action.Purge) {
        PurgeComm(Handle.Get(), PURGE_RXABORT | PURGE_RXCLEAR);
        PurgeComm(Handle.Get(), PURGE_TXABORT | PURGE_TXCLEAR);
    }
    if (action.Outcome == TExchangeOutcome::Running) return;
    if (Links.Trace.On())
        Links.Trace.RecordExchangeEnds(uint8_t(Machine.LastEnd().Cause), uint8_t(Machine.LastEnd().Step));
    RunHandler(action.Outcome == TExchangeOutcome::Complete);
}

void TScaleCommThread::RunHandler(bool complete) {
    try {
        MainThreadQueue::Synchronize(
            [this, complete] {
                if (Detached) return;  // its owner has let go of it (see Detach)
                // A stopping owner no longer holds this thread: its device goes before the script runs.
                if (Stopping) Handle.Reset();
                struct TFlag {
                    bool& Value;
                    ~TFlag() { Value = false; }
                } running{InHandler};
                InHandler = true;
                // On the main thread, so the owner's copy of the end never races this thread.
                Links.Ended(complete, Machine.LastEnd());
            },
            HandlerDone.Get());
    } catch (...) {
        // The exchange is over either way; a handler's exception must not end the thread.
    }
}

// Asks only for bytes already queued. The driver may still answer ERROR_IO_PENDING (Wine always
// does; so do some USB adapters): the read is completed, or it would yield nothing.
uint32_t TScaleCommThread::ReadBytes(uint8_t* buffer, uint32_t count) {
    if (count > Available) count = Available;
    if (count == 0) return 0;
    uint8_t* const start = buffer;
    uint32_t early = 0;
    if (HasEarlyByte) {  // the byte the wait's read took comes first
        buffer[0] = EarlyByte;
        HasEarlyByte = false;
        early = 1;
        --Available;
        if (--count == 0) {
            if (Links.Trace.On()) Links.Trace.RecordReceived(start, early);
            return early;
        }
        ++buffer;
    }
    OVERLAPPED overlapped{};
    overlapped.hEvent = ReadEvent.Get();
    DWORD got = 0;
    if (!ReadFile(Handle.Get(), buffer, count, &got, &overlapped)) {
        got = 0;
        if (GetLastError() == ERROR_IO_PENDING) GetOverlappedResult(Handle.Get(), &overlapped, &got, TRUE);
    }
    if (got > count) got = count;
    Available -= got;
    if (Links.Trace.On()) Links.Trace.RecordReceived(start, got + early);
    return got + early;
}

// Waits for its own completion; the write time-outs set at open bound it.
// A failed write changes nothing here (the exchange then ends by silence); it is noted for
// diagnostics.
void TScaleCommThread::WriteBytes(const uint8_t* buffer, uint32_t count) {
    if (Links.Trace.On()) Links.Trace.RecordSent(buffer, count, SendParity);
    OVERLAPPED overlapped{};
    overlapped.hEvent = WriteEvent.Get();
    DWORD put = 0;
    bool written = WriteFile(Handle.Get(), buffer, count, &put, &overlapped) != FALSE;
    if (!written && GetLastError() == ERROR_IO_PENDING)
        written = GetOverlappedResult(Handle.Get(), &overlapped, &put, TRUE) != FALSE;
    if (!written)
        Machine.NoteWriteFailed(GetLastError());
    else if (put < count)
        Machine.NoteWriteFailed(ERROR_WRITE_FAULT);
}
