// A script that re-enters the component from inside the handler of an operation's event: it
// calls Done, lets go of the component, closes the port, reconnects or starts again, whether the
// event ends the operation by itself or is raised inside a ЗакрытьПорт or a Done of the script.
// At line timing; a stopped operation is held by the scale at its first address acknowledgement
// or its first end byte (method by method), so the stop always lands in the middle of an
// exchange: before the line's parity switch, or after its data.
#include <string>
#include "OperationHarness.h"

namespace {

struct TMethod {
    const wchar_t* Method;
    const wchar_t* Event;
    std::vector<TVariant> Args;
    const wchar_t* Data;  // on success
    bool Transfer;
};

enum class TRaiser { End, Close, Done };
enum class TAction { Done, Release, Close, CloseOpen, Start };

const char* Label(TRaiser r) {
    switch (r) {
    case TRaiser::End: return "run to its end";
    case TRaiser::Close: return "stopped by ЗакрытьПорт";
    case TRaiser::Done: return "stopped by Done";
    }
    return "?";
}

const char* Label(TAction a) {
    switch (a) {
    case TAction::Done: return "handler calls Done";
    case TAction::Release: return "handler drops the last reference";
    case TAction::Close: return "handler closes the port";
    case TAction::CloseOpen: return "handler closes and reopens";
    case TAction::Start: return "handler starts again";
    }
    return "?";
}

constexpr int Goods = 2;
constexpr unsigned HeldMs = 200;   // the scale holds its answer this long (limit 800)
constexpr DWORD StopAfterMs = 30;  // the stop comes this long after the start

}  // namespace

class ReentryTest : public OperationTest {
protected:
    // What the handler saw and did.
    struct TSeen {
        int Events = 0;
        LONG OpenAnswer = LONG_MIN;  // the handler's ОткрытьПорт, when it made one
        LONG StartAnswer = LONG_MIN;
        int OpenersAfterClose = -1;  // slave descriptors right after the handler's close or Done
    };

    void PrepareComponent(const TMethod& m) {
        Scale().SetInstant(true);
        Set(L"ФорматЭтикетки", VText(L"B9"));
        if (m.Transfer && std::wstring(m.Method) == L"ОтправитьТовары") {
            C->CallProc(L"Очистить");
            for (int n = 1; n <= Goods; ++n)
                ASSERT_EQ(WriteEntry(*C, Host, SampleEntry(n)), 1);
        }
        Scale().SetInstant(false);
    }

    void Act(TAction action, TSeen& seen) {
        switch (action) {
        case TAction::Done:
            C->InitDone()->Done();  // straight to the component, even when the script's Done is under way
            seen.OpenersAfterClose = Scale().SlaveOpeners();
            break;
        case TAction::Release: C->Abandon(); break;
        case TAction::Close:
            C->CallProc(L"ЗакрытьПорт");
            seen.OpenersAfterClose = Scale().SlaveOpeners();
            break;
        case TAction::CloseOpen:
            C->CallProc(L"ЗакрытьПорт");
            seen.OpenersAfterClose = Scale().SlaveOpeners();
            seen.OpenAnswer = C->Call(L"ОткрытьПорт", {VInt(ScaleCom)}).Int();
            break;
        case TAction::Start: seen.StartAnswer = C->Call(L"ПолучитьТекущийВес").Int(); break;
        }
    }
};

TEST_F(ReentryTest, EveryMethodAgainstEveryActionInItsHandler_EndsOnceAndLeavesThePortAsTheScriptSaid) {
    const TMethod methods[] = {
        {L"ПолучитьПараметрыКлавиатуры", L"GetKeysEnd", {}, L"0", false},
        {L"УстановитьПараметрыКлавиатуры", L"SetKeysEnd", {}, L"0", false},
        {L"ПолучитьФорматЭтикетки", L"GetLabelFormatEnd", {}, L"0", false},
        {L"УстановитьФорматЭтикетки", L"SetLabelFormatEnd", {}, L"0", false},
        {L"ПолучитьПараметрыЭтикетки", L"GetLabelParamsEnd", {}, L"0", false},
        {L"УстановитьПараметрыЭтикетки", L"SetLabelParamsEnd", {}, L"0", false},
        {L"ПолучитьТекущийВес", L"GetCurrentWeightEnd", {}, L"0", false},
        {L"ПринятьТовары", L"ReceiveGoodsEnd", {VInt(1), VInt(Goods), VInt(1)}, L"2", true},
        {L"ОтправитьТовары", L"SendGoodsEnd", {VInt(1)}, L"2", true},
    };
    const TRaiser raisers[] = {TRaiser::End, TRaiser::Close, TRaiser::Done};
    const TAction actions[] = {TAction::Done, TAction::Release, TAction::Close, TAction::CloseOpen, TAction::Start};
    Scale().SetWeight(4321);
    for (const TMethod& m : methods) {
        const bool holdAddress = (&m - methods) % 2 == 0;
        for (TRaiser raiser : raisers) {
            for (TAction action : actions) {
                SCOPED_TRACE(Narrow(m.Method) + ", " + Label(raiser) + ", " + Label(action));
                Host.ClearRecords();
                Scale().ClearFaults();
                PrepareComponent(m);
                if (HasFatalFailure()) return;
                if (raiser != TRaiser::End)
                    Scale().AddFault(
                        TFaultAction::Delay(holdAddress ? TFaultStep::AddressAck : TFaultStep::End, HeldMs), 1);

                TSeen seen;
                Host.Options().OnEvent = [&](const THostEvent& e) {
                    if (e.Source != L"Ponderant") return;
                    if (++seen.Events == 1) Act(action, seen);
                };
                ASSERT_EQ(Call(m.Method, m.Args), 1);
                if (raiser == TRaiser::End) {
                    EXPECT_TRUE(Host.WaitUntil([&] { return seen.Events > 0; }, 10000)) << "no event";
                } else {
                    Host.Pump(StopAfterMs);
                    ASSERT_EQ(seen.Events, 0) << "the operation should still run";
                    if (raiser == TRaiser::Close)
                        EXPECT_EQ(C->CallProc(L"ЗакрытьПорт"), S_OK);
                    else
                        EXPECT_EQ(C->Done(), S_OK);
                    EXPECT_EQ(seen.Events, 1) << "the event is sent by the time the stop returns";
                }
                Host.Options().OnEvent = nullptr;
                Host.Pump(50);

                // Exactly one event, and the one this operation ends with.
                ASSERT_EQ(Host.EventCalls().size(), 1u);
                EXPECT_EQ(Host.EventCalls()[0].Name, m.Event);
                const bool stopped = raiser != TRaiser::End;
                EXPECT_EQ(Host.EventCalls()[0].Data, stopped && m.Transfer ? L"-1" : m.Data);

                // Where the script left the port.
                const bool gone = raiser == TRaiser::Done || action == TAction::Done || action == TAction::Release;
                bool open = raiser == TRaiser::End;
                if (action == TAction::Close) open = false;
                if (action == TAction::CloseOpen) {
                    // Inside the event of the script's Done the component is going: no reopen.
                    EXPECT_EQ(seen.OpenAnswer, raiser == TRaiser::Done ? 0 : 1) << "a reconnect inside the event";
                    open = seen.OpenAnswer == 1;
                }
                if (gone) open = false;
                if (action == TAction::Start) {
                    EXPECT_NE(seen.StartAnswer, 1) << "the operation is still pending";
                }
                if (seen.OpenersAfterClose >= 0) {
                    EXPECT_EQ(seen.OpenersAfterClose, 0) << "the device is released when the close returns";
                }
                Scale().SetInstant(true);
                if (open) {
                    EXPECT_GT(Scale().SlaveOpeners(), 0) << "the port should be open";
                    EXPECT_EQ(Run(L"ПолучитьТекущийВес", L"GetCurrentWeightEnd"), L"0");
                } else {
                    EXPECT_EQ(Scale().SlaveOpeners(), 0) << "the port should be closed";
                    if (!gone) {
                        EXPECT_EQ(Call(L"ПолучитьТекущийВес"), 0) << "a start on the closed port";
                    }
                }

                // A new component on the same port works at once; it serves the next row.
                C.reset();
                EXPECT_EQ(Scale().SlaveOpeners(), 0);
                Host.ClearRecords();
                C = NewComponent();
                ASSERT_TRUE(C);
                EXPECT_EQ(Run(L"ПолучитьТекущийВес", L"GetCurrentWeightEnd"), L"0");
                EXPECT_EQ(Int(L"ТекущийВес"), 4321);
            }
        }
    }
}
