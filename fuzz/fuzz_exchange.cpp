// Fuzzes the exchange state machine the way the exchange thread drives it: exchanges started with
// any command, sub-record and goods number, then any scale bytes in any chunks, short reads,
// quiet wake-ups and time-outs. The record buffer is a heap block of exactly the record's length,
// so a copy or a send past it is caught by the address sanitizer.
//
// Beside the sanitizers, a model of the wire protocol (the bytes a scale must answer, the bytes
// the host must send) checks every step of exchanges that have a data phase, and every exchange
// is checked to end exactly once, by its end byte or by a failure, back in the idle state.
//
// Input: six bytes of exchange parameters and four of start time, then operations of one byte
// each, the top two bits the kind, the low six its argument:
//   0  the scale sends argument + 1 bytes (they follow), then one receive event
//   1  time passes: argument × 25 ms; the thread times out if the silence limit falls within
//   2  a receive event whose read yields at most argument bytes (a short read)
//   3  even argument: idle, a new exchange with the next six parameter bytes; busy, a start that
//      must be refused. Odd argument: idle, a byte after the end byte (the next input byte);
//      busy, the thread wakes late, after argument / 2 × 50 ms, and reads what is queued (a byte
//      that came after the silence limit ends the exchange as the silence does)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>
#include "ScaleRecords.h"
#include "CommandTable.h"
#include "ExchangeMachine.h"

namespace {

#define CHECK(cond)                                                                               \
    do {                                                                                          \
        if (!(cond)) {                                                                            \
            std::fprintf(stderr, "fuzz_exchange: check failed: %s (line %d)\n", #cond, __LINE__); \
            std::abort();                                                                         \
        }                                                                                         \
    } while (0)

// The data phase of a command and sub-record, from the protocol and the record sizes, kept apart
// from the command table so that the table is checked too.
struct TExpectedPhase {
    bool Known = false;  // the pair has a data phase
    bool Header = false;
    bool Write = false;
    uint32_t Length = 0;
};

TExpectedPhase ExpectedPhase(uint8_t command, uint8_t sub) {
    auto phase = [](bool header, bool write, uint32_t length) {
        TExpectedPhase p;
        p.Known = true;
        p.Header = header;
        p.Write = write;
        p.Length = length;
        return p;
    };
    const bool infoLine = sub >= 1 && sub <= 12;
    switch (command) {
    case 1: return phase(false, true, sizeof(TLabelFormat));
    case 2: return phase(false, false, sizeof(TLabelFormat));
    case 5:
        if (infoLine) return phase(true, true, sizeof(TInfoLine));
        if (sub == 33) return phase(true, true, sizeof(TGoodsData));
        break;
    case 6:
        if (infoLine) return phase(true, false, sizeof(TInfoLine));
        if (sub == 32) return phase(true, false, sizeof(TGoodsTotal));
        if (sub == 33) return phase(true, false, sizeof(TGoodsData));
        break;
    case 7: return phase(false, true, sizeof(TKeyTable));
    case 8: return phase(false, false, sizeof(TKeyTable));
    case 9: return phase(false, false, sizeof(TWeightData));
    case 10: return phase(false, true, sizeof(TLabelParams));
    case 11: return phase(false, false, sizeof(TLabelParams));
    default: break;
    }
    TExpectedPhase none;
    none.Header = command == 5 || command == 6;
    return none;
}

void CheckCommandTable(uint8_t command, uint8_t sub) {
    const TExpectedPhase expected = ExpectedPhase(command, sub);
    const TCommandRow* row = FindCommand(command, sub);
    CHECK((row != nullptr) == expected.Known);
    CHECK(CommandHasHeader(command) == expected.Header);
    if (row) {
        CHECK(row->Code == command);
        CHECK(row->Length == expected.Length);
        CHECK((row->Direction == TDirection::Write) == expected.Write);
        CHECK(row->Header == expected.Header);
    }
}

// BILANCO_FUZZ_TRACE=1 prints each exchange's outcome (to look at what a seed reaches).
bool Trace() {
    static const bool trace = std::getenv("BILANCO_FUZZ_TRACE") != nullptr;
    return trace;
}

class TInput {
public:
    TInput(const uint8_t* data, size_t size) : Data(data), Size(size) {}
    bool Empty() const { return Pos >= Size; }
    uint8_t Byte() { return Pos < Size ? Data[Pos++] : 0; }
    uint32_t Word32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(Byte()) << (8 * i);
        return v;
    }

private:
    const uint8_t* Data;
    size_t Size;
    size_t Pos = 0;
};

// One exchange as the protocol wants it: the scale's answers in order, with the read record
// standing anywhere in them, and where the host's bytes must go out.
struct TModel {
    TExchangeRequest Request;
    TExpectedPhase Phase;
    uint32_t WriteDelay = 0;
    // Scale bytes due: ackAddress, ackCommand, [ackCommand], [read record], endExchange.
    std::vector<int> Due;  // -1: a record byte (any value)
    size_t Pos = 0;
    uint32_t Copied = 0;
    int FirstRecordByte = -1;  // the read record's first byte, once it has come
    uint32_t LastActivity = 0;
    bool Ended = false;
    std::vector<uint8_t> ExpectedRecord;

    void Begin(const TExchangeRequest& request, uint32_t writeDelay, uint32_t now) {
        Request = request;
        Phase = ExpectedPhase(request.Command, request.SubCode);
        WriteDelay = writeDelay;
        Due = {ackAddress, ackCommand};
        if (Phase.Header) Due.push_back(ackCommand);
        if (Phase.Known && !Phase.Write)
            for (uint32_t i = 0; i < Phase.Length; ++i)
                Due.push_back(-1);
        Due.push_back(endExchange);
        Pos = 0;
        Copied = 0;
        FirstRecordByte = -1;
        LastActivity = now;
        Ended = false;
        ExpectedRecord.assign(Phase.Known ? Phase.Length : 0, 0);
    }
    // The full model is applied to exchanges that have a data phase and a buffer; the others
    // are held to the general rules only (the protocol leaves their handling open).
    bool Exact() const { return Phase.Known && Request.HasData; }
    size_t AcksBeforeData() const { return Phase.Header ? 3 : 2; }
    bool InReadData() const { return Phase.Known && !Phase.Write && Pos >= AcksBeforeData() && Due[Pos] == -1; }

    TExchangeState ExpectedState() const {
        if (Ended) return TExchangeState::Idle;
        if (Pos == 0) return TExchangeState::AwaitAddressAck;
        if (Pos == 1) return TExchangeState::AwaitCommandAck;
        if (Pos == 2 && Phase.Header) return TExchangeState::AwaitHeaderAck;
        if (InReadData()) return TExchangeState::ReceivingData;
        return TExchangeState::AwaitEnd;
    }
};

class THarness {
public:
    explicit THarness(uint32_t startTime) : Now(startTime) {}

    void StartExchange(TInput& in) {
        TExchangeRequest request;
        request.ScaleNumber = in.Byte();
        request.Command = in.Byte();
        request.SubCode = in.Byte();
        request.GoodsNumber = uint16_t(in.Byte() | (in.Byte() << 8));
        const uint8_t flags = in.Byte();
        request.HasData = (flags & 1) == 0;
        const uint32_t writeDelay = ((flags >> 1) & 7) * 50;

        CheckCommandTable(request.Command, request.SubCode);
        const TExpectedPhase phase = ExpectedPhase(request.Command, request.SubCode);
        RecordLength = phase.Known ? phase.Length : 0;
        Record.reset(request.HasData ? new uint8_t[RecordLength] : nullptr);
        DataOffset = 0;
        if (Record)
            for (uint32_t i = 0; i < RecordLength; ++i)
                Record[i] = uint8_t(0xA0 + i);
        Queue.clear();  // StartExchange drops both driver queues first

        CHECK(Machine.State() == TExchangeState::Idle);
        Model.Begin(request, writeDelay, Now);
        Running = true;
        LastComplete = false;
        const TExchangeAction action = Machine.Start(request, Now);
        CHECK(action.SendCount == 1 && action.Send[0] == request.ScaleNumber);
        CHECK(!action.SpaceParity && action.SendRecord == 0 && action.CopyCount == 0 && !action.Purge);
        CHECK(action.Outcome == TExchangeOutcome::Running);
        SpaceParity = false;
        Perform(action, nullptr, 0);
        CheckState();
    }

    // A start while an exchange runs is refused without a trace.
    void StartWhileBusy(TInput& in) {
        TExchangeRequest request;
        request.ScaleNumber = in.Byte();
        request.Command = in.Byte();
        const TExchangeState before = Machine.State();
        const int32_t remaining = Machine.Remaining();
        const TExchangeAction action = Machine.Start(request, Now);
        CHECK(action.SendCount == 0 && action.SendRecord == 0 && action.CopyCount == 0);
        CHECK(!action.Purge && !action.SpaceParity && action.Outcome == TExchangeOutcome::Running);
        CHECK(Machine.State() == before && Machine.Remaining() == remaining);
    }

    void ScaleSends(TInput& in, uint32_t count) {
        for (uint32_t i = 0; i < count && !in.Empty(); ++i)
            Queue.push_back(in.Byte());
        ReceiveEvent(UINT32_MAX);
    }

    // One receive event: the thread reads what the machine wants of the queue, at most readLimit.
    void ReceiveEvent(uint32_t readLimit) {
        if (!Running || Queue.empty()) return;  // no receive event while idle or without a byte
        const uint32_t available = uint32_t(Queue.size());
        const uint32_t wanted = Machine.BytesWanted(available);
        CHECK(wanted <= available);
        CheckWanted(available, wanted);
        const uint32_t got = wanted < readLimit ? wanted : readLimit;
        // Exactly the bytes read, on the heap: a read past them is caught.
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[got]);
        for (uint32_t i = 0; i < got; ++i) {
            bytes[i] = Queue.front();
            Queue.pop_front();
        }
        const TExchangeAction action = Machine.Receive(bytes.get(), got, Now);
        CheckReceive(action, bytes.get(), got);
        Perform(action, bytes.get(), got);
        CheckState();
    }

    // Idle: a byte came after the last exchange's end byte. A completed exchange fails then, once;
    // anything else stays as it is.
    void ByteAfterEnd(uint8_t came) {
        const TExchangeEnd before = Machine.LastEnd();
        const TExchangeAction action = Machine.ByteAfterEnd(came);
        CHECK(action.SendCount == 0 && action.SendRecord == 0 && action.CopyCount == 0 && !action.SpaceParity);
        CHECK(Machine.State() == TExchangeState::Idle);
        CHECK(!Machine.MayBeShifted());
        if (!LastComplete) {
            CHECK(action.Outcome == TExchangeOutcome::Running && !action.Purge);
            CHECK(Machine.LastEnd().Cause == before.Cause);
            return;
        }
        LastComplete = false;
        CHECK(action.Outcome == TExchangeOutcome::Failure && action.Purge);
        const TExchangeEnd& end = Machine.LastEnd();
        CHECK(end.Cause == TExchangeCause::ByteAfterEnd && end.Came == came);
        CHECK(end.Step == before.Step && end.Received == before.Received && end.Length == before.Length);
        Queue.clear();
    }

    // Busy: the thread wakes ms later than it meant to, and reads what has queued meanwhile.
    void WakesLate(uint32_t ms) {
        Now += ms;
        if (!Queue.empty()) {
            ReceiveEvent(UINT32_MAX);
            return;
        }
        const bool over = Now - Model.LastActivity >= TExchangeMachine::SilenceLimit;
        const TExchangeAction action = Machine.Quiet(Now);
        CHECK((action.Outcome == TExchangeOutcome::Failure) == over);
        if (!over) return;
        CHECK(Machine.LastEnd().SilenceMs == Now - Model.LastActivity);
        Model.Ended = true;
        Perform(action, nullptr, 0);
        CheckState();
    }

    // Time passes. A busy thread waits at most WaitLimit: if that runs out first, it wakes then.
    void TimePasses(uint32_t ms) {
        if (Running) {
            const uint32_t limit = Machine.WaitLimit(Now);
            CHECK(limit <= TExchangeMachine::SilenceLimit);
            CHECK(limit == ExpectedWaitLimit());
            if (limit <= ms) {
                Now += limit;
                const TExchangeAction action = Machine.Quiet(Now);
                CHECK(action.Outcome == TExchangeOutcome::Failure && action.Purge);
                CHECK(action.SendCount == 0 && action.SendRecord == 0 && action.CopyCount == 0);
                Model.Ended = true;
                Perform(action, nullptr, 0);
                CheckState();
                Now += ms - limit;
                return;
            }
            Now += ms;
            // A wake-up without a byte before the limit changes nothing.
            const TExchangeState before = Machine.State();
            const TExchangeAction action = Machine.Quiet(Now);
            CHECK(action.Outcome == TExchangeOutcome::Running && !action.Purge);
            CHECK(action.SendCount == 0 && action.SendRecord == 0 && action.CopyCount == 0);
            CHECK(Machine.State() == before);
            return;
        }
        CHECK(Machine.WaitLimit(Now) == TExchangeMachine::NoLimit);
        Now += ms;
    }

    // The input is over: a running exchange must still end, by the silence limit.
    void Finish() {
        if (Running) TimePasses(TExchangeMachine::SilenceLimit);
        CHECK(!Running);
        CHECK(Machine.State() == TExchangeState::Idle);
    }

    bool Busy() const { return Running; }

private:
    void CheckWanted(uint32_t available, uint32_t wanted) {
        if (!Model.Exact()) return;
        if (Model.InReadData()) {
            const uint32_t due = Model.Phase.Length - Model.Copied;
            CHECK(wanted == (available > due ? due + 1 : available));
        } else {
            CHECK(wanted == 1);  // one handshake byte per receive event
        }
    }

    // Steps the model over the bytes read and compares what the machine decided.
    void CheckReceive(const TExchangeAction& action, const uint8_t* bytes, uint32_t count) {
        if (count > 0 && Now - Model.LastActivity > TExchangeMachine::SilenceLimit) {
            // Too late: nothing of it is taken.
            CHECK(action.Outcome == TExchangeOutcome::Failure && action.CopyCount == 0);
            CHECK(action.SendCount == 0 && action.SendRecord == 0 && !action.SpaceParity);
            const TExchangeCause cause = Machine.LastEnd().Cause;
            CHECK(cause == TExchangeCause::Silence || cause == TExchangeCause::CutRecord);
            CHECK(Machine.LastEnd().SilenceMs == Now - Model.LastActivity);
            Model.Ended = true;
            return;
        }
        if (!Model.Exact()) {
            if (!Model.Request.HasData) CHECK(action.CopyCount == 0 && action.SendRecord == 0);
            CHECK(action.CopyCount <= count);
            if (action.Outcome != TExchangeOutcome::Running) Model.Ended = true;
            if (count > 0) Model.LastActivity = Now;
            return;
        }
        TExchangeOutcome outcome = TExchangeOutcome::Running;
        uint32_t copied = 0;
        uint8_t send[3];
        uint8_t sendCount = 0;
        bool space = false;
        uint32_t sendRecord = 0;
        if (count == 0 && !Model.InReadData()) outcome = TExchangeOutcome::Failure;
        if (count > 0) Model.LastActivity = Now;
        for (uint32_t i = 0; i < count && outcome == TExchangeOutcome::Running; ++i) {
            const int due = Model.Due[Model.Pos];
            if (due == -1) {
                if (Model.Copied == 0) Model.FirstRecordByte = bytes[i];
                Model.ExpectedRecord[Model.Copied++] = bytes[i];
                ++copied;
                ++Model.Pos;
                continue;
            }
            if (bytes[i] != due) {
                outcome = TExchangeOutcome::Failure;
                break;
            }
            ++Model.Pos;
            if (Model.Pos == Model.Due.size()) {
                outcome = TExchangeOutcome::Complete;
                break;
            }
            if (Model.Pos == 1) {
                space = true;
                send[sendCount++] = Model.Request.Command;
            } else if (Model.Pos == 2 && Model.Phase.Header) {
                send[sendCount++] = uint8_t(Model.Request.GoodsNumber & 0xFF);
                send[sendCount++] = uint8_t(Model.Request.GoodsNumber >> 8);
                send[sendCount++] = Model.Request.SubCode;
            } else if (Model.Pos == Model.AcksBeforeData() && Model.Phase.Write) {
                sendRecord = Model.Phase.Length;
            }
        }
        // Every byte read is taken: one per handshake event, the rest of the record and the end
        // byte in the read phase.
        CHECK(action.Outcome == outcome);
        CHECK(action.CopyCount == copied);
        CHECK(action.SpaceParity == space);
        CHECK(action.SendCount == sendCount);
        CHECK(std::memcmp(action.Send, send, sendCount) == 0);
        CHECK(action.SendRecord == sendRecord);
        if (outcome != TExchangeOutcome::Running) Model.Ended = true;
    }

    uint32_t ExpectedWaitLimit() const {
        const uint32_t elapsed = Now - Model.LastActivity;
        return elapsed >= TExchangeMachine::SilenceLimit ? 0 : TExchangeMachine::SilenceLimit - elapsed;
    }

    // What the exchange thread does with an action, in its order, with the record pointer
    // advancing over the heap buffer as the thread advances the port's Data.
    void Perform(const TExchangeAction& action, const uint8_t* received, uint32_t count) {
        CHECK(action.CopyCount <= count);
        CHECK(action.SendCount <= 3);
        CHECK(action.Purge == (action.Outcome == TExchangeOutcome::Failure));
        if (action.CopyCount > 0) {
            CHECK(Record != nullptr);
            CHECK(DataOffset + action.CopyCount <= RecordLength);
            std::memcpy(Record.get() + DataOffset, received, action.CopyCount);
            DataOffset += action.CopyCount;
        }
        if (action.SpaceParity) {
            CHECK(!SpaceParity);  // switched once, after the address acknowledgement
            SpaceParity = true;
        }
        if (action.SendCount > 0) {
            Now += Model.WriteDelay;
            Machine.Sent(Now);
            Model.LastActivity = Now;
        }
        if (action.SendRecord > 0) {
            CHECK(Record != nullptr);
            CHECK(SpaceParity);
            CHECK(DataOffset + action.SendRecord <= RecordLength);
            uint8_t wire[256];
            CHECK(action.SendRecord <= sizeof wire);
            std::memcpy(wire, Record.get() + DataOffset, action.SendRecord);
            Now += Model.WriteDelay;
            Machine.Sent(Now);
            Model.LastActivity = Now;
        }
        if (action.Purge) Queue.clear();
        if (action.Outcome != TExchangeOutcome::Running) {
            if (Trace())
                std::fprintf(stderr, "exchange command %u sub %u: %s\n", Model.Request.Command, Model.Request.SubCode,
                             action.Outcome == TExchangeOutcome::Complete ? "complete" : "failure");
            CHECK(Running);  // one outcome per exchange
            Running = false;
            LastComplete = action.Outcome == TExchangeOutcome::Complete;
            // A read record that began with the acknowledgement byte may be a shifted one.
            if (LastComplete)
                CHECK(Machine.MayBeShifted() == (Model.Exact() && !Model.Phase.Write && Model.FirstRecordByte == ackCommand));
            CHECK(Machine.State() == TExchangeState::Idle);  // a handler may start the next one
            CHECK(Machine.Remaining() == 0);
            if (action.Outcome == TExchangeOutcome::Complete && Model.Exact()) {
                CHECK(DataOffset == (Model.Phase.Write ? 0 : RecordLength));
                CHECK(DataOffset == 0 || std::memcmp(Record.get(), Model.ExpectedRecord.data(), DataOffset) == 0);
            }
            // Without a buffer no record moves, so an exchange with a data phase cannot succeed.
            if (action.Outcome == TExchangeOutcome::Complete && !Model.Request.HasData) CHECK(!Model.Phase.Known);
            // The note of the end agrees with the outcome, and a record never counts more bytes
            // than it has.
            const TExchangeEnd& end = Machine.LastEnd();
            CHECK((end.Cause == TExchangeCause::Complete) == (action.Outcome == TExchangeOutcome::Complete));
            CHECK(end.Cause != TExchangeCause::None);
            CHECK(end.Step != TExchangeState::Idle);
            CHECK(end.Received <= end.Length);
            if (end.Cause == TExchangeCause::CutRecord)
                CHECK(end.Received > 0 && end.Step == TExchangeState::ReceivingData);
            if (end.Cause == TExchangeCause::WrongByte) CHECK(end.Came != end.Expected);
        }
    }

    void CheckState() {
        const TExchangeState state = Machine.State();
        CHECK((state == TExchangeState::Idle) == !Running);  // never idle without an outcome
        CHECK(uint8_t(state) <= 5);
        if (Running) CHECK(Machine.WaitLimit(Now) <= TExchangeMachine::SilenceLimit);
        if (!Model.Exact()) return;
        CHECK(state == Model.ExpectedState());
        const int32_t remaining = Machine.Remaining();
        if (state == TExchangeState::ReceivingData)
            CHECK(remaining == int32_t(Model.Phase.Length - Model.Copied));
        else
            CHECK(remaining == 0);
        // The part of a read record received so far is in the buffer already.
        if (!Model.Phase.Write) {
            CHECK(DataOffset == Model.Copied);
            CHECK(DataOffset == 0 || std::memcmp(Record.get(), Model.ExpectedRecord.data(), DataOffset) == 0);
        }
    }

    TExchangeMachine Machine;
    TModel Model;
    std::deque<uint8_t> Queue;  // scale bytes not yet read
    std::unique_ptr<uint8_t[]> Record;
    uint32_t RecordLength = 0;
    uint32_t DataOffset = 0;
    bool SpaceParity = false;
    bool Running = false;
    bool LastComplete = false;  // idle after a completed exchange that no byte after its end failed
    uint32_t Now;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first exchange's parameters come from the head of the input, the start time after them.
    TInput first(data, size < 6 ? size : 6);
    TInput in(data, size);
    for (int i = 0; i < 6; ++i)
        in.Byte();
    THarness harness(in.Word32());
    harness.StartExchange(first);
    int operations = 0;
    while (!in.Empty() && ++operations < 4096) {
        const uint8_t op = in.Byte();
        const uint8_t arg = op & 0x3F;
        switch (op >> 6) {
        case 0: harness.ScaleSends(in, uint32_t(arg) + 1); break;
        case 1: harness.TimePasses(uint32_t(arg) * 25); break;
        case 2: harness.ReceiveEvent(arg); break;
        case 3:
            if (harness.Busy() && (arg & 1))
                harness.WakesLate(uint32_t(arg >> 1) * 50);
            else if (harness.Busy())
                harness.StartWhileBusy(in);
            else if (arg & 1)
                harness.ByteAfterEnd(in.Byte());
            else
                harness.StartExchange(in);
            break;
        }
    }
    harness.Finish();
    return 0;
}
