// Fuzzes the operation machine the way TOperations drives it: starts of any kind, exchanges that
// the port takes or refuses and that end complete or failed, closes whose waits run any of these
// calls inside them (nested closes, reopens, Done), Done and Init, and end events whose handlers
// call again before they return. A model of the component checks every step: exactly one end
// event per start the port took, of that operation's kind; a busy component refuses a start
// and changes nothing; no end event once Done has returned, until the next Init; the close depth
// is the number of waits under way; and once every wait, exchange and end event is over, the
// machine is back to idle with nothing left to end.
//
// Input: one byte per call, the low three bits the call, the rest its argument:
//   0 a start (argument: the kind, and whether the port refuses it)   4 ОткрытьПорт (bit: it fails)
//   1 the exchange under way ends (bit: complete)                     5 Done
//   2 ЗакрытьПорт                                                     6 the host returns from the end event
//   3 the innermost close's wait is over                              7 Init (after Done)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include "OperationMachine.h"

namespace {

#define CHECK(cond)                                                                                \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "fuzz_operation: check failed: %s (line %d)\n", #cond, __LINE__); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

using E = TOperationEvent;

struct TFrame {  // a close waiting for its thread
    uint32_t Mark;
    uint32_t Port;  // the port generation it closed
    bool Done;      // Done's close: Done goes on once the wait is over
};

class TShell {
public:
    void Call(uint8_t byte);
    void Drain();

private:
    void Apply(TOperationEvent event, TPending kind = TPending::None, uint32_t mark = 0);
    void Start(uint8_t argument);
    void Close(bool done);
    void WaitOver();
    void DoneGoesOn();

    TOperationMachine Machine;
    bool Session = true;
    bool PortOpen = false;
    uint32_t Port = 1;           // the open port's generation (a reopen is a new one)
    bool Live = false;           // an exchange whose end the port will deliver
    uint32_t LivePort = 0;
    std::vector<TFrame> Frames;  // the closes waiting, innermost last
    int EndEvents = 0;           // end events with the host
    bool Awaiting = false;       // a started operation awaits its end event
    TPending AwaitedKind = TPending::None;
    bool DoneReturned = false;   // from Done's return until Init
    TOperationStep Last;
};

const TPending Kinds[] = {TPending::GetKeys,        TPending::SetKeys,        TPending::GetLabelFormat,
                          TPending::SetLabelFormat, TPending::GetLabelParams, TPending::SetLabelParams,
                          TPending::GetCurrentWeight, TPending::ReceiveGoods, TPending::SendGoods};

void TShell::Apply(TOperationEvent event, TPending kind, uint32_t mark) {
    Last = Machine.Apply(event, kind, mark);
    const TOperationState& s = Machine.State();
    CHECK(s.CloseDepth == Frames.size());
    CHECK(!(Last.Actions & opRefuse) || event == E::Begin || event == E::OpenAsked);
    if (!(Last.Actions & opEndEvent)) return;
    CHECK(!DoneReturned);
    CHECK(Awaiting);
    CHECK(Last.Kind == AwaitedKind);
    CHECK(s.InsideEndEvent);
    Awaiting = false;
    ++EndEvents;
}

void TShell::Start(uint8_t argument) {
    if (!Session) return;
    const TPending kind = Kinds[(argument & 0x0F) % (sizeof(Kinds) / sizeof(Kinds[0]))];
    if (!OperationIdle(Machine.State())) {
        const TOperationState before = Machine.State();
        Apply(E::Begin, kind);
        CHECK(Last.Actions == opRefuse && Machine.State() == before);
        return;
    }
    if (!PortOpen) return;  // refused by the shell's own check, before the machine hears of it
    Apply(E::Begin, kind);
    CHECK(Last.Actions == 0 && Machine.State().Pending == kind);
    // The port refuses while its thread is busy, or as the input says.
    if (Live || (argument & 0x10)) {
        Apply(E::StartRefused);
        CHECK(OperationIdle(Machine.State()));
        return;
    }
    Apply(E::ExchangeStarted);
    CHECK(Machine.State().ExchangeUnderWay);
    Live = true;
    LivePort = Port;
    Awaiting = true;
    AwaitedKind = kind;
}

void TShell::Close(bool done) {
    if (!PortOpen) {
        Apply(E::CloseOfClosedPort);
        if (done) DoneGoesOn();
        return;
    }
    Frames.push_back({0, Port, done});
    Apply(E::CloseBegins);
    Frames.back().Mark = Last.Mark;
    PortOpen = false;
}

void TShell::WaitOver() {
    if (Frames.empty()) return;
    const TFrame frame = Frames.back();
    Frames.pop_back();
    // The thread has ended: an exchange of the closed port that has not ended was let go of.
    if (Live && LivePort == frame.Port) Live = false;
    Apply(E::CloseWaitOver, TPending::None, frame.Mark);
    if (frame.Done) DoneGoesOn();
}

void TShell::DoneGoesOn() {
    Apply(E::DoneClosed);
    Live = false;  // the port's handlers go
    Session = false;
    PortOpen = false;
    CHECK(!Awaiting);  // Done ends what is pending
    DoneReturned = true;
}

void TShell::Call(uint8_t byte) {
    const uint8_t argument = byte >> 3;
    switch (byte & 7) {
    case 0: Start(argument); break;
    case 1:
        if (!Live) break;
        Live = false;
        Apply((argument & 1) ? E::ExchangeComplete : E::ExchangeFailed);
        break;
    case 2:
        if (Session) Close(false);
        break;
    case 3: WaitOver(); break;
    case 4:
        if (!Session || PortOpen) break;
        Apply(E::OpenAsked);
        if (!(Last.Actions & opRefuse) && !(argument & 1)) {
            PortOpen = true;
            ++Port;
        }
        break;
    case 5:
        Apply(E::DoneBegins);
        CHECK(Machine.State().DoneStarted);
        if (Session) Close(true);
        break;
    case 6:
        if (EndEvents == 0) break;
        --EndEvents;
        Apply(E::EndEventReturned);
        break;
    case 7:
        if (Session) break;
        Apply(E::Init);
        Session = true;
        DoneReturned = false;
        ++Port;
        CHECK(OperationIdle(Machine.State()) && !Machine.State().DoneStarted);
        break;
    }
}

void TShell::Drain() {
    for (;;) {
        if (EndEvents > 0) Call(6);
        else if (Live) Call(1);
        else if (!Frames.empty()) WaitOver();
        else break;
    }
    const TOperationState& s = Machine.State();
    CHECK(!Awaiting);
    CHECK(OperationIdle(s) && !s.InsideEndEvent && !s.ExchangeUnderWay && !s.DeviceMayBeHeld && s.CloseDepth == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TShell shell;
    for (size_t i = 0; i < size; ++i) shell.Call(data[i]);
    shell.Drain();
    return 0;
}
