#include "OperationMachine.h"

bool TOperationState::operator==(const TOperationState& o) const {
    return Pending == o.Pending && InsideEndEvent == o.InsideEndEvent && DoneStarted == o.DoneStarted &&
           ExchangeUnderWay == o.ExchangeUnderWay && DeviceMayBeHeld == o.DeviceMayBeHeld &&
           CloseDepth == o.CloseDepth && Number == o.Number && Ending == o.Ending;
}

namespace {

const uint16_t FailureActions = opRecordFailure | opClearGoodsList | opClearCurrentGoods | opEndEvent;

// The end event goes to the host now: from here until it returns, the operation is still
// pending but its handler's calls see it ending.
void EndWith(TOperationStep& step, uint16_t actions) {
    step.Actions |= actions;
    step.Kind = step.State.Pending;
    step.State.InsideEndEvent = true;
    step.State.Ending = step.State.Number;
}

// A close found the operation with no exchange to end it: it fails now, as every failure ends.
// One whose exchange is still under way is ended by that exchange, inside the close or later.
void EndOrphaned(TOperationStep& step) {
    const TOperationState& s = step.State;
    if (s.ExchangeUnderWay || s.Pending == TPending::None || s.InsideEndEvent) return;
    EndWith(step, FailureActions);
}

void ExchangeEnded(TOperationStep& step, bool complete) {
    TOperationState& s = step.State;
    // Not this operation's exchange any more (a close's wait let it go, or Done dropped it).
    if (!s.ExchangeUnderWay) return;
    // Its thread has let go of the record, and of the device when the thread is stopping.
    s.ExchangeUnderWay = false;
    if (s.CloseDepth > 0) s.DeviceMayBeHeld = false;
    EndWith(step, complete ? uint16_t(opComplete | opEndEvent) : FailureActions);
}

void CloseWaitOver(TOperationStep& step, uint32_t mark) {
    TOperationState& s = step.State;
    if (s.CloseDepth == 0) return;  // no close waits
    // The thread has ended, or was left to itself and runs no handler of ours: the exchange it
    // had (of the operation pending at the start) will end nothing.
    if (s.Number == mark) s.ExchangeUnderWay = false;
    s.DeviceMayBeHeld = false;
    --s.CloseDepth;
    EndOrphaned(step);
}

void DoneClosed(TOperationStep& step) {
    TOperationState& s = step.State;
    // Inside an outer close's wait, with the exchange still on the line: ended now, while the
    // host's references are here; the list goes with the retired session.
    if (s.Pending != TPending::None && !s.InsideEndEvent && s.ExchangeUnderWay)
        EndWith(step, opRecordFailure | opClearCurrentGoods | opEndEvent);
    // The port's handlers go with Done: no end comes from that exchange any more.
    s.ExchangeUnderWay = false;
}

}  // namespace

TOperationStep OperationStep(const TOperationState& state, const TOperationInput& input) {
    TOperationStep step;
    step.State = state;
    TOperationState& s = step.State;
    switch (input.Event) {
    case TOperationEvent::Init:
        s.Pending = TPending::None;
        s.InsideEndEvent = false;
        s.DoneStarted = false;
        s.ExchangeUnderWay = false;
        break;
    case TOperationEvent::Begin:
        if (s.Pending != TPending::None || input.Kind == TPending::None) {
            step.Actions = opRefuse;
            break;
        }
        s.Pending = input.Kind;
        ++s.Number;
        s.ExchangeUnderWay = false;
        break;
    case TOperationEvent::ExchangeStarted:
        if (s.Pending != TPending::None) s.ExchangeUnderWay = true;
        break;
    case TOperationEvent::StartRefused:
        if (!s.ExchangeUnderWay) s.Pending = TPending::None;
        break;
    case TOperationEvent::ExchangeComplete: ExchangeEnded(step, true); break;
    case TOperationEvent::ExchangeFailed: ExchangeEnded(step, false); break;
    case TOperationEvent::CloseOfClosedPort: EndOrphaned(step); break;
    case TOperationEvent::CloseBegins:
        step.Mark = s.Number;
        ++s.CloseDepth;
        s.DeviceMayBeHeld = true;
        break;
    case TOperationEvent::CloseWaitOver: CloseWaitOver(step, input.Mark); break;
    case TOperationEvent::OpenAsked:
        // Inside Done's own close the port is about to go; inside a close's wait, before the old
        // thread has let go of the device, Windows would refuse the open and Wine would let the
        // two threads share the line.
        if (s.DoneStarted || (s.CloseDepth > 0 && s.DeviceMayBeHeld)) step.Actions = opRefuse;
        break;
    case TOperationEvent::DoneBegins: s.DoneStarted = true; break;
    case TOperationEvent::DoneClosed: DoneClosed(step); break;
    case TOperationEvent::EndEventReturned:
        // Idle afterwards, whatever the host answered; unless an Init inside the event began
        // the new session's first operation, which is not this one.
        if (s.Number != s.Ending) break;
        s.InsideEndEvent = false;
        s.Pending = TPending::None;
        break;
    }
    return step;
}

const char* OperationEventName(TOperationEvent event) {
    static const char* const Names[] = {
        "init",         "begin",        "exchange-started", "start-refused", "exchange-complete",
        "exchange-failed", "close-of-closed-port", "close-begins", "close-wait-over", "open-asked",
        "done-begins",  "done-closed",  "end-event-returned",
    };
    const unsigned i = unsigned(event);
    return i < sizeof(Names) / sizeof(Names[0]) ? Names[i] : "?";
}

std::string OperationActionsText(uint16_t actions) {
    static const char* const Names[] = {"refuse",          "record-failure", "clear-goods-list",
                                        "clear-current-goods", "complete",     "end-event"};
    std::string text;
    for (unsigned bit = 0; bit < sizeof(Names) / sizeof(Names[0]); ++bit) {
        if (!(actions & (1u << bit))) continue;
        if (!text.empty()) text += '+';
        text += Names[bit];
    }
    return text.empty() ? "none" : text;
}
