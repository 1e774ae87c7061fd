// The life of the component's operations as a pure step: (state, event) to (new state, what the
// shell does). One operation at a time, each ended by exactly one end event; a close of the port
// waits for its exchange thread and may run this component's calls inside that wait (nested
// closes counted by depth); Done ends what is pending and refuses what would outlive it. The
// shell (TOperations) talks to the port, the host and the component's data; every decision on
// when an operation ends, and what a call answers meanwhile, is made here. No Win32.
#pragma once
#include <cstdint>
#include <string>
#include "PendingKinds.h"

struct TOperationState {
    TPending Pending = TPending::None;  // the operation started and not yet ended
    // The pending operation's end event is with the host: its handler may call again.
    bool InsideEndEvent = false;
    // From Done's start until the next Init.
    bool DoneStarted = false;
    // The operation's exchange (a transfer: its chain) was started and its end has not come:
    // the exchange thread still runs it, and its end will come.
    bool ExchangeUnderWay = false;
    // A close's old thread may still hold the device: from the close's start until that
    // thread's end has come or its wait is over.
    bool DeviceMayBeHeld = false;
    // Closes waiting for their exchange thread, one inside the other: as deep as the host's
    // stack lets them nest, so no cap (a capped count would let a reopen through too early).
    uint32_t CloseDepth = 0;
    uint32_t Number = 0;     // operations begun: a close tells by it whether one began in its wait
    // The operation whose end event went to the host last (its Number): an Init inside that
    // event lets a new operation begin, which the event's return leaves alone.
    uint32_t Ending = 0;

    bool operator==(const TOperationState& other) const;
    bool operator!=(const TOperationState& other) const { return !(*this == other); }
};

enum class TOperationEvent : uint8_t {
    Init,              // Init: nothing pending, no end event of the new session's, Done not begun
    Begin,             // a start passed its checks (Kind): the operation is pending
    ExchangeStarted,   // the port took the operation's exchange
    StartRefused,      // the port refused it: nothing runs, so nothing stays pending
    ExchangeComplete,  // the exchange's end came (main thread): complete
    ExchangeFailed,    // the same: failed
    CloseOfClosedPort, // a close of a port that is closed (or closing: a nested close)
    CloseBegins,       // a close of the open port is about to wait for its thread
    CloseWaitOver,     // that wait is over (Mark: what CloseBegins gave)
    OpenAsked,         // ОткрытьПорт
    DoneBegins,        // Done is called
    DoneClosed,        // Done's close has returned; the port's handlers go right after
    EndEventReturned,  // the host has returned from the end event (whatever it answered)
};

struct TOperationInput {
    TOperationEvent Event = TOperationEvent::Init;
    TPending Kind = TPending::None;  // Begin
    uint32_t Mark = 0;               // CloseWaitOver
};

// What the shell does, in this order of the bits.
enum TOperationAction : uint16_t {
    opRefuse = 1 << 0,             // Begin, OpenAsked: the call answers 0 and does nothing
    opRecordFailure = 1 << 1,      // note why the operation failed (before the lists go)
    opClearGoodsList = 1 << 2,
    opClearCurrentGoods = 1 << 3,
    opComplete = 1 << 4,           // the kind's own completion (what the exchange brought)
    opEndEvent = 1 << 5,           // bring the host window forward, hide the icon, send the end
                                   // event of Kind: its data "-1", or the completion's
};

struct TOperationStep {
    TOperationState State;
    uint16_t Actions = 0;
    TPending Kind = TPending::None;  // opEndEvent: the operation it ends
    uint32_t Mark = 0;               // CloseBegins: to give back with CloseWaitOver
};

// The step itself.
TOperationStep OperationStep(const TOperationState& state, const TOperationInput& input);

// The state's answers to the shell's questions.
inline bool OperationIdle(const TOperationState& s) { return s.Pending == TPending::None; }
// A goods transfer runs on the goods list (inside its own end event the list is the script's).
inline bool TransferRunning(const TOperationState& s) {
    return !s.InsideEndEvent && (s.Pending == TPending::ReceiveGoods || s.Pending == TPending::SendGoods);
}

// Readable names, for tests and traces.
const char* OperationEventName(TOperationEvent event);
// "refuse+end-event", or "none".
std::string OperationActionsText(uint16_t actions);

// The machine with its state, for the shell.
class TOperationMachine {
public:
    const TOperationState& State() const { return Current; }
    TOperationStep Apply(const TOperationInput& input) {
        TOperationStep step = OperationStep(Current, input);
        Current = step.State;
        return step;
    }
    TOperationStep Apply(TOperationEvent event, TPending kind = TPending::None, uint32_t mark = 0) {
        return Apply(TOperationInput{event, kind, mark});
    }

private:
    TOperationState Current;
};
