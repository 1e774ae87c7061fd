/*
 * Checks the operation state machine one step at a time and over whole runs. A state is written as
 * text: S parses it, OperationStep applies one input to it, and Words turns the result back into
 * text, so both sides are compared as strings. Table gives each step its own start state and the
 * full state expected after it. Sequences instead feed a list of inputs to a TOperationMachine,
 * which carries its state from one input to the next while the test counts end events. Rows share
 * nothing but the constant tables, so their order doesn't matter.
 */
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include "OperationMachine.h"

namespace {

struct TKindName {
    const char* Name;
    TPending Kind;
};
// Used in both directions: S looks up a word to get the kind, Words looks up the kind to get the
// word. TPending::None has no entry, and Words prints a kind missing from here as "idle", so a new
// kind needs its row here before a state can show it.
const TKindName KindNames[] = {
    {"weight", TPending::GetCurrentWeight}, {"format", TPending::GetLabelFormat},
    {"receive", TPending::ReceiveGoods},    {"send", TPending::SendGoods},
};

// A state in words: "idle" or a kind, then any of "under-way", "inside", "done", "held",
// "depth=N", "n=N" (operations begun), "ending=N" (the operation whose end event went last).
TOperationState S(const std::string& text) {
    // What the text doesn't name keeps its default, so "n=3" and "idle n=3" give the same state.
    // Words may come in any order.
    TOperationState s;
    std::istringstream words(text);
    std::string w;
    while (words >> w) {
        if (w == "idle") continue;
        if (w == "under-way") s.ExchangeUnderWay = true;
        else if (w == "inside") s.InsideEndEvent = true;
        else if (w == "done") s.DoneStarted = true;
        else if (w == "held") s.DeviceMayBeHeld = true;
        else if (w.rfind("depth=", 0) == 0) s.CloseDepth = uint32_t(std::stoi(w.substr(6)));
        else if (w.rfind("n=", 0) == 0) s.Number = uint32_t(std::stoul(w.substr(2)));
        else if (w.rfind("ending=", 0) == 0) s.Ending = uint32_t(std::stoul(w.substr(7)));
        else {
            bool known = false;
            for (const TKindName& k : KindNames)
                if (w == k.Name) s.Pending = k.Kind, known = true;
            // A non-fatal check, since a fatal one can't be used in a function that returns a
            // value. A misspelt word fails the test and the rest of the text is still parsed.
            EXPECT_TRUE(known) << "unknown word in a state: " << w;
        }
    }
    return s;
}

// The inverse of S, in one fixed order: "depth=1 held" comes back as "idle held depth=1". This is
// why expected texts are also passed through S and Words before they are compared.
std::string Words(const TOperationState& s) {
    std::string text = "idle";
    for (const TKindName& k : KindNames)
        if (s.Pending == k.Kind) text = k.Name;
    if (s.ExchangeUnderWay) text += " under-way";
    if (s.InsideEndEvent) text += " inside";
    if (s.DoneStarted) text += " done";
    if (s.DeviceMayBeHeld) text += " held";
    // Counters at zero are left out, so a depth that fell from 1 to 0 disappears from the text.
    if (s.CloseDepth) text += " depth=" + std::to_string(s.CloseDepth);
    if (s.Number) text += " n=" + std::to_string(s.Number);
    if (s.Ending) text += " ending=" + std::to_string(s.Ending);
    return text;
}

// Compared as text so that a mismatch prints the names of the actions instead of a number.
std::string Actions(uint16_t actions) { return OperationActionsText(actions); }

using E = TOperationEvent;
// What a failed operation asks for. The row where Done ends an exchange spells its bits out
// instead, because there the goods list is kept and opClearGoodsList must be absent.
const uint16_t Failure = opRecordFailure | opClearGoodsList | opClearCurrentGoods | opEndEvent;

struct TRow {
    const char* Label;
    const char* From;
    // The event, then the kind a Begin asks for, then the operation count a CloseWaitOver compares
    // with.
    TOperationInput Input;
    const char* To;
    uint16_t Actions;
    // Looked at only when Actions contains opEndEvent; the other rows pass None as a filler.
    TPending EndKind;  // opEndEvent's
};

const TPending None = TPending::None, Weight = TPending::GetCurrentWeight, Receive = TPending::ReceiveGoods,
               Send = TPending::SendGoods;

// The 1 given to CloseWaitOver tells old operations from new. With n=1 the pending operation is
// the one the close was waiting for, so it ends in failure; with n=2 it was begun during the wait,
// so it stays under way and only the hold and the depth go.
const TRow Table[] = {
    {"init clears what is pending, the end event and Done, keeps the count", "weight under-way inside done n=3 ending=3",
     {E::Init}, "n=3 ending=3", 0, None},
    {"a start on an idle component is pending", "n=4", {E::Begin, Weight}, "weight n=5", 0, None},
    {"a start while one is pending is refused", "weight n=1", {E::Begin, Receive}, "weight n=1", opRefuse, None},
    {"a start inside the end event is refused", "weight inside n=1", {E::Begin, Send}, "weight inside n=1",
     opRefuse, None},
    {"the port takes the exchange", "receive n=1", {E::ExchangeStarted}, "receive under-way n=1", 0, None},
    {"the port refuses it: nothing pending", "receive n=1", {E::StartRefused}, "n=1", 0, None},
    {"a complete exchange ends the operation", "weight under-way n=1", {E::ExchangeComplete},
     "weight inside n=1 ending=1", opComplete | opEndEvent, Weight},
    {"a failed exchange ends it with -1 and clears the lists", "send under-way n=1", {E::ExchangeFailed},
     "send inside n=1 ending=1", Failure, Send},
    {"an exchange let go of ends nothing", "weight n=1", {E::ExchangeComplete}, "weight n=1", 0, None},
    {"an end inside a close's wait: the device is let go of", "receive under-way held depth=1 n=1",
     {E::ExchangeFailed}, "receive inside depth=1 n=1 ending=1", Failure, Receive},
    {"a close of a closed port ends what no exchange will", "weight n=1", {E::CloseOfClosedPort},
     "weight inside n=1 ending=1", Failure, Weight},
    {"a nested close leaves the exchange under way to end it", "weight under-way depth=1 n=1",
     {E::CloseOfClosedPort}, "weight under-way depth=1 n=1", 0, None},
    {"a close inside the end event ends nothing a second time", "weight inside n=1 ending=1",
     {E::CloseOfClosedPort}, "weight inside n=1 ending=1", 0, None},
    {"a close begins: closing, the device held", "weight under-way n=1", {E::CloseBegins},
     "weight under-way held depth=1 n=1", 0, None},
    {"the wait is over with the exchange let go of: -1, retired sessions go", "weight under-way held depth=1 n=1",
     {E::CloseWaitOver, None, 1}, "weight inside n=1 ending=1", Failure, Weight},
    {"an operation begun inside the wait goes on", "receive under-way held depth=1 n=2",
     {E::CloseWaitOver, None, 1}, "receive under-way n=2", 0, None},
    {"a nested wait over: still closing, nothing released", "under-way depth=2 held n=1",
     {E::CloseWaitOver, None, 1}, "depth=1 n=1", 0, None},
    {"no close waits: the depth stays 0", "n=1", {E::CloseWaitOver, None, 1}, "n=1", 0, None},
    {"an open after Done began is refused", "done", {E::OpenAsked}, "done", opRefuse, None},
    {"an open while the old thread may hold the device is refused", "depth=1 held", {E::OpenAsked},
     "depth=1 held", opRefuse, None},
    {"an open in a close's wait once the device is free", "depth=1", {E::OpenAsked}, "depth=1", 0, None},
    {"an open on an idle component", "idle", {E::OpenAsked}, "idle", 0, None},
    {"Done begins", "weight under-way n=1", {E::DoneBegins}, "weight under-way done n=1", 0, None},
    {"Done in an outer wait ends the exchange under way at once, the list kept",
     "weight under-way done depth=1 n=1", {E::DoneClosed}, "weight inside done depth=1 n=1 ending=1",
     opRecordFailure | opClearCurrentGoods | opEndEvent, Weight},
    {"Done inside the end event ends nothing, drops the exchange", "weight under-way inside done",
     {E::DoneClosed}, "weight inside done", 0, None},
    {"the host returns from the end event: idle", "weight inside n=1 ending=1", {E::EndEventReturned},
     "n=1 ending=1", 0, None},
    {"the return of an end event an Init was called in leaves the new operation alone",
     "receive under-way n=2 ending=1", {E::EndEventReturned}, "receive under-way n=2 ending=1", 0, None},
};

TEST(OperationMachine, EveryEventFromTheStatesItMeets) {
    for (const TRow& row : Table) {
        SCOPED_TRACE(std::string(row.Label) + " (" + OperationEventName(row.Input.Event) + " from \"" + row.From + "\")");
        const TOperationStep step = OperationStep(S(row.From), row.Input);
        // The whole state is compared, so a field that changes without being named in To fails the
        // row.
        EXPECT_EQ(Words(step.State), Words(S(row.To)));
        EXPECT_EQ(Actions(step.Actions), Actions(row.Actions));
        if (row.Actions & opEndEvent) {
            EXPECT_EQ(step.Kind, row.EndKind);
        }
    }
}

TEST(OperationMachine, CloseBeginsGivesTheCountItComparesWith) {
    // The mark is the count when the close begins, here 7. Handed back with CloseWaitOver, it
    // shows whether another operation has begun since.
    EXPECT_EQ(OperationStep(S("weight under-way n=7"), {E::CloseBegins}).Mark, 7u);
}

// The sequences TOperations runs, end events counted: exactly one per started operation.
struct TSequence {
    const char* Label;
    std::vector<TOperationInput> Events;
    // Equals the number of Begin inputs in the row.
    int EndEvents;
    // "ending=N" is still there at the end because neither EndEventReturned nor Init clears it.
    const char* Final;
};

// In the reopen row the first operation ends during the wait and a second begins as n=2.
// CloseWaitOver carries 1, so it leaves the second alone, and the next ExchangeComplete ends it:
// two end events.
const TSequence Sequences[] = {
    {"an exchange ends inside its close's wait",
     {{E::Begin, Weight}, {E::ExchangeStarted}, {E::CloseBegins}, {E::ExchangeFailed}, {E::EndEventReturned},
      {E::CloseWaitOver, None, 1}},
     1, "n=1 ending=1"},
    {"a close inside the end event, then Done",
     {{E::Begin, Receive}, {E::ExchangeStarted}, {E::ExchangeComplete}, {E::CloseBegins},
      {E::CloseWaitOver, None, 1}, {E::DoneBegins}, {E::DoneClosed}, {E::EndEventReturned}},
     1, "done n=1 ending=1"},
    {"Done inside another component's close: ended at once, the late end ignored",
     {{E::Begin, Send}, {E::ExchangeStarted}, {E::CloseBegins}, {E::DoneBegins}, {E::CloseOfClosedPort},
      {E::DoneClosed}, {E::EndEventReturned}, {E::ExchangeComplete}, {E::CloseWaitOver, None, 1}},
     1, "done n=1 ending=1"},
    {"a reopen and a new operation inside the wait",
     {{E::Begin, Weight}, {E::ExchangeStarted}, {E::CloseBegins}, {E::ExchangeComplete}, {E::OpenAsked},
      {E::EndEventReturned}, {E::Begin, Weight}, {E::ExchangeStarted}, {E::CloseWaitOver, None, 1},
      {E::ExchangeComplete}, {E::EndEventReturned}},
     2, "n=2 ending=2"},
    {"Init inside the end event, and a new operation that outlasts it",
     {{E::Begin, Weight}, {E::ExchangeStarted}, {E::ExchangeComplete}, {E::DoneBegins}, {E::DoneClosed},
      {E::Init}, {E::Begin, Receive}, {E::ExchangeStarted}, {E::EndEventReturned}, {E::ExchangeComplete},
      {E::EndEventReturned}},
     2, "n=2 ending=2"},
};

TEST(OperationMachine, SequencesEndEachOperationOnce) {
    for (const TSequence& sequence : Sequences) {
        SCOPED_TRACE(sequence.Label);
        // A new machine for each sequence starts the count at 0. The first Begin therefore makes
        // n=1, which the marks written into the sequences rely on.
        TOperationMachine machine;
        int ends = 0;
        for (const TOperationInput& input : sequence.Events)
            if (machine.Apply(input).Actions & opEndEvent) ++ends;
        EXPECT_EQ(ends, sequence.EndEvents);
        EXPECT_EQ(Words(machine.State()), Words(S(sequence.Final)));
    }
}

TEST(OperationMachine, NamesEveryEventAndAction) {
    // Runs from 0 up to EndEventReturned, so an event declared after that one would not be
    // checked.
    for (int e = 0; e <= int(E::EndEventReturned); ++e) EXPECT_STRNE(OperationEventName(E(e)), "?");
    EXPECT_EQ(Actions(0), "none");
    EXPECT_EQ(Actions(opRefuse | opEndEvent), "refuse+end-event");
}

}  // namespace
