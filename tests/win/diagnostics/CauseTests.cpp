// Every fault of the table gives its own cause through the diagnostics interface: the step, the
// byte that was due and the one that came, how much of a record arrived; a transfer says where
// it stopped; a port that does not open says why.
#include <chrono>
#include <cstring>
#include <thread>
#include "DiagnosticsHarness.h"
#include "FaultTable.h"

namespace {

// Polls up to 100 times with 100 ms between, about 10 seconds, until the scale has a path again.
// The assertion leaves only this helper; the calling test goes on after a failure.
void WaitForPlug() {
    for (int i = 0; i < 100 && Scale().PtyPath().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_FALSE(Scale().PtyPath().empty()) << "the scale did not come back";
}

}  // namespace

// Takes each row of the fault table through a new component: set up the port, arm the fault, run
// one operation, then compare the failure record with the row. Faults in opening the port are
// settled in a branch of their own, as no operation runs for them.
TEST(Cause, EveryInjectedFaultGivesItsOwnCauseThroughTheInterface) {
    for (const TFaultCase& c : FaultCases()) {
        SCOPED_TRACE(c.Label);
        Scale().Reset();
        // For the wrong-number case the component is given a number other than the scale's. The
        // failure record must later show this number, the one the component used.
        const int scale = c.Setup == TFaultSetup::WrongNumber ? WrongScaleNumber : 1;
        // Created with the port closed, because the opening itself is part of what some cases
        // test.
        std::unique_ptr<TComponent> component = NewComponent(scale, false);
        ASSERT_TRUE(component);
        TComPtr<IBilancoDiagnostics> d = DiagnosticsOf(*component);
        ASSERT_TRUE(d);

        if (c.Setup == TFaultSetup::HeldPort || c.Setup == TFaultSetup::NoSuchPort) {
            if (c.Setup == TFaultSetup::HeldPort) Scale().Command("hold");
            const int com = c.Setup == TFaultSetup::HeldPort ? DiagnosticsCom : MissingCom;
            EXPECT_EQ(component->Call(L"ОткрытьПорт", {VInt(com)}).Int(), 0);
            DWORD error = 0;
            EXPECT_EQ(d->GetOpenError(&error), S_OK);
            if (c.Setup == TFaultSetup::NoSuchPort) {
                // Either code is accepted for a missing port, as both mean that the name was not
                // found.
                EXPECT_TRUE(error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) << error;
            } else {
                EXPECT_EQ(error, c.OpenErrorOf);
            }
            // The scale has to let the port go before the next open, which is expected to succeed.
            if (c.Setup == TFaultSetup::HeldPort) Scale().Command("release");
            // A good open clears it.
            EXPECT_EQ(component->Call(L"ОткрытьПорт", {VInt(DiagnosticsCom)}).Int(), 1);
            EXPECT_EQ(d->GetOpenError(&error), S_OK);
            EXPECT_EQ(error, 0u);
            continue;
        }

        ASSERT_EQ(component->Call(L"ОткрытьПорт", {VInt(DiagnosticsCom)}).Int(), 1);
        // An empty fault text means there is no command to send. The fault is armed after the port
        // is open and just before the operation it is meant to hit.
        if (*c.Fault) Scale().Command(c.Fault);
        const bool receive = c.Op == TFaultOp::ReceiveMain;
        // The receive asks for one item starting at number 1. The other cases read the weight,
        // which needs no arguments.
        const std::wstring data =
            receive ? RunOperation(*component, L"ПринятьТовары", L"ReceiveGoodsEnd", {VInt(1), VInt(1)})
                    : RunOperation(*component, L"ПолучитьТекущийВес", L"GetCurrentWeightEnd");
        // The event still comes when the operation fails; its data of -1 is how a script sees the
        // failure. The reason is found only through the diagnostics interface.
        EXPECT_EQ(data, L"-1");

        const TBilancoFailure f = LastFailure(*d.Get());
        EXPECT_EQ(f.Operation, receive ? boReceive : boSingle);
        EXPECT_STREQ(f.EventName, receive ? "ReceiveGoodsEnd" : "GetCurrentWeightEnd");
        EXPECT_EQ(f.PortClosed, 0);
        EXPECT_EQ(f.Exchange.Cause, c.Cause);
        EXPECT_EQ(f.Exchange.Step, c.Step);
        EXPECT_EQ(f.Exchange.Expected, c.Expected);
        EXPECT_EQ(f.Exchange.Came, c.Came);
        EXPECT_EQ(f.Exchange.Length, c.Length);
        EXPECT_EQ(f.Exchange.Received, c.Received);
        EXPECT_EQ(f.Exchange.ScaleNumber, scale);
        EXPECT_EQ(f.Exchange.Command, receive ? 6 : 9);
        // Only a lower bound is checked, since the measured silence may be longer on a slow
        // machine.
        if (c.Cause == bcSilence) {
            EXPECT_GE(f.Exchange.SilenceMs, 800u);
        }
        if (c.Cause == bcDeviceVanished) {
            EXPECT_NE(f.Exchange.SystemError, 0u);
        }
        if (receive) {
            // One item was asked for and the first exchange failed, so the record names goods 1
            // with 0 of 1 entries done.
            EXPECT_EQ(f.GoodsNumber, 1);
            EXPECT_EQ(f.SubCode, 33);
            EXPECT_EQ(f.EntriesDone, 0u);
            EXPECT_EQ(f.EntriesTotal, 1u);
        }
        // The last exchange is the failed one.
        const TBilancoExchangeEnd last = LastExchange(*d.Get());
        EXPECT_EQ(last.Cause, c.Cause);
        // Equal sequence numbers show that both records describe one exchange, not two that ended
        // alike.
        EXPECT_EQ(last.Sequence, f.Exchange.Sequence);

        // The scale must be back before the next case uses it. The port is closed first, as the
        // component still holds it after the cable was pulled.
        if (c.Setup == TFaultSetup::PulledCable) {
            component->CallProc(L"ЗакрытьПорт");
            WaitForPlug();
        }
    }
}

// The fault hits the first exchange only, so a failed weight reading is followed by a good one.
// The last exchange then moves on to number 2, while the last failure keeps number 1 and its
// cause.
TEST(Cause, AGoodExchangeIsNotedCompleteAndLeavesTheLastFailureAlone) {
    Scale().Reset();
    std::unique_ptr<TComponent> c = NewComponent();
    TComPtr<IBilancoDiagnostics> d = DiagnosticsOf(*c);
    EXPECT_EQ(LastFailure(*d.Get()).Operation, boNone);  // nothing failed yet
    EXPECT_EQ(LastExchange(*d.Get()).Cause, bcNone);
    Scale().Command("fault add next 1 silence addr-ack");
    EXPECT_EQ(RunOperation(*c, L"ПолучитьТекущийВес", L"GetCurrentWeightEnd"), L"-1");
    EXPECT_EQ(RunOperation(*c, L"ПолучитьТекущийВес", L"GetCurrentWeightEnd"), L"0");
    const TBilancoExchangeEnd last = LastExchange(*d.Get());
    EXPECT_EQ(last.Cause, bcComplete);
    EXPECT_EQ(last.Received, 3);
    EXPECT_EQ(last.Sequence, 2u);
    const TBilancoFailure f = LastFailure(*d.Get());
    EXPECT_EQ(f.Sequence, 1u);
    EXPECT_EQ(f.Exchange.Cause, bcSilence);
}

// A transfer's failure says which entry it stopped at, at which part, and how many were done.
TEST(Cause, ATransferThatStopsSaysWhereItStopped) {
    Scale().Reset();
    std::unique_ptr<TComponent> c = NewComponent();
    TComPtr<IBilancoDiagnostics> d = DiagnosticsOf(*c);

    // Receive of goods 10..14, the fourth exchange cut.
    Scale().Command("fault add next 4 cut 5");
    EXPECT_EQ(RunOperation(*c, L"ПринятьТовары", L"ReceiveGoodsEnd", {VInt(10), VInt(5)}), L"-1");
    TBilancoFailure f = LastFailure(*d.Get());
    EXPECT_EQ(f.Operation, boReceive);
    // The index counts from 0: the fourth exchange belongs to index 3, so three entries are done
    // and the goods number is 10 + 3 = 13. The 5 received below is the length at which the fault
    // cut the record.
    EXPECT_EQ(f.EntryIndex, 3u);
    EXPECT_EQ(f.EntriesDone, 3u);
    EXPECT_EQ(f.EntriesTotal, 5u);
    EXPECT_EQ(f.GoodsNumber, 13);
    EXPECT_EQ(f.SubCode, 33);
    EXPECT_EQ(f.Exchange.Cause, bcCutRecord);
    EXPECT_EQ(f.Exchange.Received, 5);

    // Send of five entries with two information lines each (format A5 allows two): the main
    // record and line 1 of the third entry go, line 2 does not.
    c->Set(L"ФорматЭтикетки", VText(L"A5"));
    // Fills goods 21 to 25, each with two information lines. With the main record that makes three
    // exchanges for an entry, which the fault position below relies on.
    for (int n = 1; n <= 5; ++n) {
        c->Set(L"НомерТовара", VInt(20 + n));
        c->Set(L"Наименование1", VText(L"goods " + std::to_wstring(n)));
        THostValueList& lines = THost::Shared().NewValueList();
        lines.Add(*VText(L"line one").Ptr());
        lines.Add(*VText(L"line two").Ptr());
        c->Set(L"Информация", VDispatch(&lines));
        // Stops the test if an entry is not stored, because the totals and the goods number
        // expected below would no longer hold.
        ASSERT_EQ(c->Call(L"ЗаписатьТовар").Int(), 1);
    }
    Scale().Command("fault add next 9 silence end");  // entries take 3 exchanges: 3 + 3 + 3rd of the third
    EXPECT_EQ(RunOperation(*c, L"ОтправитьТовары", L"SendGoodsEnd", {VInt(3)}), L"-1");
    f = LastFailure(*d.Get());
    EXPECT_EQ(f.Operation, boSend);
    EXPECT_STREQ(f.EventName, "SendGoodsEnd");
    EXPECT_EQ(f.EntryIndex, 2u);
    EXPECT_EQ(f.EntriesDone, 2u);
    EXPECT_EQ(f.EntriesTotal, 5u);
    EXPECT_EQ(f.GoodsNumber, 23);
    EXPECT_EQ(f.SubCode, 2);
    EXPECT_EQ(f.EntryParts, 1);  // the main record ended; the lines did not
    EXPECT_EQ(f.Exchange.Cause, bcSilence);
    EXPECT_EQ(f.Exchange.Step, bsEnd);
    EXPECT_EQ(f.Exchange.Command, 5);
}

TEST(Cause, RecordsOfAnotherLayoutAreRefused) {
    std::unique_ptr<TComponent> c = NewComponent(1, false);
    TComPtr<IBilancoDiagnostics> d = DiagnosticsOf(*c);
    TBilancoFailure f{};
    f.Size = sizeof(f) - 4;
    EXPECT_EQ(d->GetLastFailure(&f), E_INVALIDARG);
    TBilancoExchangeEnd e{};
    EXPECT_EQ(d->GetLastExchange(&e), E_INVALIDARG);
    EXPECT_EQ(d->GetLastExchange(nullptr), E_POINTER);
    EXPECT_EQ(d->GetOpenError(nullptr), E_POINTER);
    DWORD taken = 7;
    EXPECT_EQ(d->TakeTrace(nullptr, 0, &taken), S_OK);
    EXPECT_EQ(taken, 0u);
    TBilancoLine line{};
    line.Size = sizeof(line) - 4;
    EXPECT_EQ(d->GetLine(&line), E_INVALIDARG);
    EXPECT_EQ(d->GetLine(nullptr), E_POINTER);
}

// A tool built before the line record had the open's outcome gets the part it knows, and not a
// byte past it; one built now gets the outcome too.
TEST(Cause, TheLineRecordOfTheNinthBitOnlyIsStillFilled_AndTheOpenOutcomeFollowsIt) {
    std::unique_ptr<TComponent> c = NewComponent(1, false);
    TComPtr<IBilancoDiagnostics> d = DiagnosticsOf(*c);
    EXPECT_EQ(c->Call(L"ОткрытьПорт", {VInt(MissingCom)}).Int(), 0);
    TBilancoLine line;
    std::memset(&line, 0xA5, sizeof(line));
    line.Size = BilancoLineSizeNinthBit;
    ASSERT_EQ(d->GetLine(&line), S_OK);
    EXPECT_EQ(line.Size, BilancoLineSizeNinthBit);
    EXPECT_EQ(line.NinthBit, bnNone);
    EXPECT_EQ(line.RefusedSetting, 0xA5);
    EXPECT_EQ(line.OpenError, 0xA5A5A5A5u);

    line.Size = sizeof(line);
    ASSERT_EQ(d->GetLine(&line), S_OK);
    EXPECT_EQ(line.Size, sizeof(line));
    EXPECT_EQ(line.RefusedSetting, bpsNone);  // the device was missing: no setting was asked
    EXPECT_TRUE(line.OpenError == ERROR_FILE_NOT_FOUND || line.OpenError == ERROR_PATH_NOT_FOUND) << line.OpenError;
}
