#include "ExchangeRunner.h"
#include <cstring>
#include "NinthBit.h"
#include "ReadTiming.h"

namespace {
constexpr uint32_t LargestRecord = 126;
// How long a read record that may be shifted waits for a byte behind its end byte (ms): such a
// byte comes one byte time (1.15 ms) after it, and a UART's receive FIFO may keep a lone byte
// four byte times more before the driver sees it.
constexpr uint32_t SettleMs = 6;
constexpr uint32_t LineBaud = 9600;
constexpr uint32_t ReportedErrors = sleFraming | sleParity | sleOverrun | sleQueueFull;
}  // namespace

TExchangeRunner::TExchangeRunner(ISerialLine& line, TSerialParity lineNow, ILineClock& clock, ITraceSink& trace,
                                 TNinthBitState& ninthBit)
    : Line(line), Clock(clock), Trace(trace), NinthBit(ninthBit), LineParity(lineNow) {
    Emulating = NinthBit.Mode == uint8_t(TNinthBitMode::Emulated);
}

TRunOutcome TExchangeRunner::Run(TScaleExchange exchange, IRunnerOwner& owner) {
    Owner = &owner;
    Request = exchange.Request;
    Record = exchange.Record;
    Chain = std::move(exchange.Chain);
    Outcome = TRunOutcome{};
    Stopped = false;
    bool followsChainStep = false;
    do {
        ChainGoesOn = false;
        RunOne(followsChainStep);
        followsChainStep = ChainGoesOn;
    } while (ChainGoesOn);
    Chain.reset();
    ProgressWaiting = false;  // the end reports the last steps
    Outcome.Ended = !Stopped;
    Owner = nullptr;
    return Outcome;
}

void TExchangeRunner::RunOne(bool followsChainStep) {
    const TExchangeRequest request = Request;
    // Both queues at once: what came while the port was idle is dropped. Not between two
    // exchanges of a chain: the last one has just ended with an empty input queue
    // (ByteFollowsEnd looked), so whatever comes now is a byte after its end, and it must fail
    // this exchange at its address instead of being dropped.
    if (!followsChainStep) Purge();
    // Once more, at once, when a scale deaf to mark/space is asked with even/odd (RetryEmulated).
    bool started = false;
    do {
        Retrying = false;
        if (Trace.On())
            Trace.RecordExchangeBegins(request.ScaleNumber, request.Command, request.SubCode, request.GoodsNumber);
        const TExchangeAction start = Machine.Start(request, Clock.Ms());
        Filled = 0;
        ParityRefused = false;
        Perform(start, nullptr, true);
        if (!started) Owner->Started();
        started = true;
        while (Machine.State() != TExchangeState::Idle)
            ReadDue();
    } while (Retrying);
}

// One blocking read of what the exchange is due next (a handshake byte, or the rest of the
// record with the end byte behind it), then the machine's step. A read ends when its bytes have
// come, a gap after the last of them, or when its slice has passed. No slice reaches past the
// silence limit (the last one is cut to what is left of it); the bytes are judged by when they
// came (the machine refuses one after the limit), and the next silence counts from the last
// byte's arrival, not from the end of the gap that ended the read.
void TExchangeRunner::ReadDue() {
    if (ProgressWaiting) {
        // While the line is busy with the record's 70 ms, so the main thread's work delays no
        // byte; until then it waits (a chain that ends first reports with its end).
        const TExchangeState state = Machine.State();
        if (state == TExchangeState::ReceivingData || state == TExchangeState::AwaitEnd) {
            ProgressWaiting = false;
            Owner->ProgressDue();
            LastProgressPost = Clock.Ms();
        }
    }
    uint32_t queued = 0;
    if (LineDown && !QueryLine(queued)) {
        // Still gone: no read (it would spin), the rest of the silence waited out.
        WaitOutSilence();
        Perform(Machine.Quiet(Clock.Ms()), nullptr);
        return;
    }
    const uint32_t begun = Clock.Ms();
    const uint32_t left = Machine.WaitLimit(begun);
    if (left == 0) {
        Perform(Machine.Quiet(begun), nullptr);
        return;
    }
    const uint32_t slice = left < ReadSlice ? left : ReadSlice;
    const uint32_t wanted = Machine.BytesWanted(sizeof(Received));
    uint32_t got = 0;
    const TLineResult read = Line.Read(Received, wanted, slice, ReadGap, got);
    const uint32_t now = Clock.Ms();
    if (!read) {
        got = 0;
        Machine.NoteDeviceVanished(read.SystemError);  // the device refuses reads
    }
    if (got > wanted) got = wanted;
    const uint32_t took = now - begun;
    if (got > 0) {
        if (Trace.On()) Trace.RecordReceived(Received, got);
        const TReadTimes times = ReadTimes(begun, now, got, got < wanted && took < slice, ReadGap);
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
    } else if (took < slice / 2) {
        Clock.SleepMs(1);  // a driver that ends reads early is not spun on
    }
    Perform(Machine.Quiet(Clock.Ms()), nullptr);
}

// Asks the line how it is, and how many bytes it holds: false when the device does not answer.
// Line errors (framing, overrun, parity) are noted for diagnostics only.
bool TExchangeRunner::QueryLine(uint32_t& queued) {
    uint32_t errors = 0;
    const TLineResult asked = Line.Query(queued, errors);
    LineDown = !asked;
    if (LineDown) {
        Machine.NoteDeviceVanished(asked.SystemError);
        return false;
    }
    Machine.NoteLineErrors(errors & ReportedErrors);
    return true;
}

// Until the silence limit has passed by the clock the machine is given (a sleep may end a
// tick early).
void TExchangeRunner::WaitOutSilence() {
    for (;;) {
        const uint32_t left = Machine.WaitLimit(Clock.Ms());
        if (left == 0 || left == TExchangeMachine::NoLimit) return;
        Clock.SleepMs(left);
    }
}

// A line that refuses a parity switch would get the next bytes with the wrong parity: they are
// not sent, and the exchange ends by silence as after a failed write. A parity the line has
// already is not asked again (Wine refuses that on a pty, and it changes nothing).
void TExchangeRunner::SwitchParity(TSerialParity parity) {
    if (ParityRefused) return;
    if (parity == LineParity) {
        SendParity = parity;
        return;
    }
    const TLineResult set = Line.SetParity(parity);
    if (set) {
        LineParity = parity;
        SendParity = parity;
        return;
    }
    ParityRefused = true;
    Machine.NoteWriteFailed(set.SystemError);
}

// The bytes of one write of the exchange: the address (its ninth bit 1) or bytes after it (0).
void TExchangeRunner::SendBytes(const uint8_t* bytes, uint32_t count, bool address) {
    if (Emulating) {
        SendEmulated(bytes, count, address);
        return;
    }
    SwitchParity(address ? TSerialParity::Mark : TSerialParity::Space);
    if (!ParityRefused) WriteBytes(bytes, count);
}

// Even or odd parity per byte, so that its parity bit is the ninth bit; the bytes that need the
// same parity go in one write. Before a switch the line must be idle: a USB adapter's driver
// has taken the bytes long before its chip has sent them, so the switch waits their line time
// after their write (a switch sooner would change the parity of bytes still on their way).
void TExchangeRunner::SendEmulated(const uint8_t* bytes, uint32_t count, bool address) {
    for (const TParityRun& run : PlanNinthBit(bytes, count, address)) {
        const TSerialParity parity = run.Parity == TLineParity::Even ? TSerialParity::Even : TSerialParity::Odd;
        if (parity != LineParity) {
            Clock.WaitUntilMicros(LineBusyUntil);
            SwitchParity(parity);
            ++NinthBit.Switches;
        }
        if (ParityRefused) return;
        // The trace shows the ninth bit the bytes carry.
        SendParity = address ? TSerialParity::Mark : TSerialParity::Space;
        WriteBytes(bytes + run.First, uint32_t(run.Count));
        // From the write's return: the driver (or a USB adapter's chip) has them then, and
        // sends them within their line time.
        LineBusyUntil = Clock.Micros() + RunLineMicros(run, LineBaud);
    }
}

// A scale has answered its address: the way the line makes the ninth bit works.
void TExchangeRunner::NoteAddressAnswered() {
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
bool TExchangeRunner::RetryEmulated() {
    const TExchangeEnd& end = Machine.LastEnd();
    if (Emulating || Owner->Stopping() || !NinthBit.MayFallBack) return false;
    if (end.Cause != TExchangeCause::Silence || end.Step != TExchangeState::AwaitAddressAck) return false;
    Emulating = true;
    OnTrial = true;
    Retrying = true;
    NinthBit.Mode = uint8_t(TNinthBitMode::Emulated);
    return true;
}

// The trial exchange failed before its address was answered: back to mark/space.
void TExchangeRunner::GiveUpTrial() {
    if (!OnTrial) return;
    OnTrial = false;
    Emulating = false;
    NinthBit.Mode = uint8_t(TNinthBitMode::MarkSpace);
    NinthBit.BothTried = true;
}

void TExchangeRunner::Perform(const TExchangeAction& action, const uint8_t* received, bool address) {
    // Published first: State is 0 before the end is told, so the end may start the next exchange.
    StateValue = uint8_t(Machine.State());
    if (action.CopyCount > 0 && Request.HasData) {
        const uint32_t room = TRecordBytes::Capacity - Filled;
        const uint32_t count = action.CopyCount < room ? action.CopyCount : room;
        std::memcpy(Record.Bytes + Filled, received, count);
        Filled += count;
    }
    // The address's acknowledgement, the one step that asks for space parity.
    if (action.SpaceParity) NoteAddressAnswered();
    if (action.SendCount > 0) {
        SendBytes(action.Send, action.SendCount, address);
        Machine.Sent(Clock.Ms());
    }
    if (action.SendRecord > 0) {
        // The request's own copy.
        if (Request.HasData)
            SendBytes(Record.Bytes, action.SendRecord < LargestRecord ? action.SendRecord : LargestRecord, false);
        Machine.Sent(Clock.Ms());
    }
    if (action.Purge) Purge();
    if (action.Outcome == TExchangeOutcome::Running) return;
    bool complete = action.Outcome == TExchangeOutcome::Complete;
    // The line errors gathered by the driver until now, before the end is read; of a completed
    // exchange the same call says whether a byte came behind its end byte.
    if (complete) {
        complete = !ByteFollowsEnd(false);
    } else if (!Machine.LastEnd().SystemError) {
        uint32_t queued = 0;
        QueryLine(queued);
    }
    auto traceEnd = [this] {
        if (Trace.On()) Trace.RecordExchangeEnds(uint8_t(Machine.LastEnd().Cause), uint8_t(Machine.LastEnd().Step));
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
    // The exchange ends here, and a read record that begins like the acknowledgement before it
    // goes to the script only once the byte that would follow a doubled one has had its time.
    if (complete && Machine.MayBeShifted() && ByteFollowsEnd(true)) complete = false;
    traceEnd();
    Outcome.Complete = complete;
    Outcome.End = Machine.LastEnd();
    Outcome.Received = Record;
    Outcome.Received.Length = uint16_t(Filled);
}

// Right after an end byte: true when another byte has come behind it (after SettleMs, when
// settle is asked), and the exchange has then failed, with none of its record taken. One call
// to the line when nothing came.
bool TExchangeRunner::ByteFollowsEnd(bool settle) {
    if (settle) Clock.SleepMs(SettleMs);
    uint32_t queued = 0;
    if (!QueryLine(queued) || queued == 0) return false;
    uint8_t came = 0;
    uint32_t got = 0;
    // It is queued: the read returns at once. The byte is noted for diagnostics.
    if (Line.Read(&came, 1, ReadSlice, ReadGap, got) && got == 1 && Trace.On()) Trace.RecordReceived(&came, 1);
    const TExchangeAction failed = Machine.ByteAfterEnd(got == 1 ? came : 0);
    StateValue = uint8_t(Machine.State());
    Filled = 0;  // a shifted record is not taken: none of it goes to the caller
    if (failed.Purge) Purge();
    return true;
}

// A chain's exchange has completed: the step goes to the owner, the chain sets up the next one,
// and it runs at once. False when there is no chain (or it is complete): the exchange's end is
// due. A stopped owner's chain is asked all the same (the step it would run next is the one
// that counts as cut, and the owner is told so), but that step does not run and no end is due:
// the close ends the operation.
bool TExchangeRunner::ContinueChain() {
    if (!Chain) return false;
    TChainStep step;
    step.Request = Request;
    step.Received = Record;
    step.Received.Length = uint16_t(Filled);
    TExchangeRequest next = Request;
    TRecordBytes send;
    const bool goesOn = Chain->Next(next, send, step.EntryEnded);
    const bool stopping = goesOn && Owner->Stopping();  // read once: the report and the run agree
    // At most one report per ProgressInterval (the chain's end reports the rest). Not here,
    // between two exchanges: measured under Wine, a post and the main thread it wakes add about
    // 0.2 ms to the hop, which doubles it. It goes out once the next exchange waits on its record.
    if (step.EntryEnded && Clock.Ms() - LastProgressPost >= ProgressInterval) ProgressWaiting = true;
    Owner->StepCompleted(step, stopping, next);
    if (!goesOn) return false;
    Owner->ExchangeEnded(Machine.LastEnd());
    Request = next;
    Record = send;
    if (stopping) {
        Stopped = true;
        return true;
    }
    ChainGoesOn = true;
    return true;
}

// A failed write changes nothing here (the exchange then ends by silence); it is noted for
// diagnostics.
void TExchangeRunner::WriteBytes(const uint8_t* buffer, uint32_t count) {
    if (Trace.On()) Trace.RecordSent(buffer, count, uint8_t(SendParity));
    const TLineResult written = Line.Write(buffer, count);
    if (!written) Machine.NoteWriteFailed(written.SystemError);
}

// A purge the line refuses leaves old bytes behind, which the machine then meets as wrong
// bytes: noted like a line that stopped answering.
void TExchangeRunner::Purge() {
    const TLineResult purged = Line.Purge(true, true);
    if (!purged) Machine.NoteDeviceVanished(purged.SystemError);
}
