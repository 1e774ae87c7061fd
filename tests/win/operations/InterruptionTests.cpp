// Operations that do not run to their end by themselves: a close or Done in the middle, a pulled
// line, and a script that browses, clears, writes or changes the label format while a transfer
// runs. At line timing, so that the operation is still under way when the test steps in.
#include <chrono>
#include <cstdio>
#include "OperationHarness.h"

namespace {

using TClock = std::chrono::steady_clock;

double MsSince(TClock::time_point start) {
    return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

enum class TKind { Single, Receive, Send };

struct TOperation {
    std::wstring Method, Event;
    std::vector<TVariant> Args;
};

TOperation OperationOf(TKind kind, int goods) {
    switch (kind) {
    case TKind::Single: return {L"ПолучитьПараметрыЭтикетки", L"GetLabelParamsEnd", {}};
    case TKind::Receive: return {L"ПринятьТовары", L"ReceiveGoodsEnd", {VInt(1), VInt(goods), VInt(7)}};
    case TKind::Send: return {L"ОтправитьТовары", L"SendGoodsEnd", {VInt(3)}};
    }
    return {};
}

}  // namespace

class InterruptionTest : public OperationTest {
protected:
    // A component on the port with format B9 and, for a send, entries 1..goods of twelve lines.
    void Prepare(TKind kind, int goods) {
        C.reset();
        Host.ClearRecords();
        Scale().Reset();
        C = NewComponent();
        Set(L"ФорматЭтикетки", VText(L"B9"));
        if (kind == TKind::Send) {
            for (int n = 1; n <= goods; ++n)
                ASSERT_EQ(WriteEntry(*C, Host, SampleEntry(n, 12)), 1);
        }
        Scale().SetWeight(4321);
        Scale().SetInstant(false);
    }
    void ExpectWeightWorks() {
        EXPECT_EQ(Run(L"ПолучитьТекущийВес", L"GetCurrentWeightEnd"), L"0");
        EXPECT_EQ(Int(L"ТекущийВес"), 4321);
    }
};

// The close (or Done) waits for the exchange under way and ends the operation with its one event
// before it returns; the port then opens again (after Done: in a new component) and works.
TEST_F(InterruptionTest, ACloseOrDoneInTheMiddle_EndsTheOperationWithOneEvent_AndThePortWorksAgain) {
    struct TRow {
        const char* Label;
        TKind Kind;
        bool Done;
        DWORD After;  // ms of the host's loop between the start and the stop
    };
    const TRow rows[] = {
        {"close during a single exchange", TKind::Single, false, 40},
        {"Done during a single exchange", TKind::Single, true, 40},
        {"close during a receive", TKind::Receive, false, 400},
        {"Done during a receive", TKind::Receive, true, 400},
        {"close during a send", TKind::Send, false, 400},
        {"Done during a send", TKind::Send, true, 400},
        // The stop may come before the exchange thread has taken the start up.
        {"close right after a single start", TKind::Single, false, 0},
        {"close right after a receive start", TKind::Receive, false, 0},
        {"Done right after a send start", TKind::Send, true, 0},
    };
    constexpr int Goods = 40;
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Label);
        Prepare(row.Kind, Goods);
        const TOperation op = OperationOf(row.Kind, Goods);
        ASSERT_EQ(Call(op.Method, op.Args), 1);
        if (row.After > 0) Host.Pump(row.After);  // a 106-byte record takes about 130 ms
        ASSERT_TRUE(Host.EventCalls().empty()) << "the operation should still run";

        const auto start = TClock::now();
        if (row.Done)
            EXPECT_EQ(C->Done(), S_OK);
        else
            EXPECT_EQ(C->CallProc(L"ЗакрытьПорт"), S_OK);
        EXPECT_LT(MsSince(start), 3000.0);
        ASSERT_EQ(Host.EventCalls().size(), 1u) << "the event is sent by the time the call returns";
        EXPECT_EQ(Host.EventCalls()[0].Name, op.Event);
        const std::wstring data = Host.EventCalls()[0].Data;
        if (row.Kind == TKind::Single)
            EXPECT_TRUE(data == L"0" || data == L"-1") << Narrow(data);
        else
            EXPECT_EQ(data, L"-1") << "far from its end";
        Host.Pump(1000);
        EXPECT_EQ(Host.EventCalls().size(), 1u) << "and no other event follows";

        if (row.Done) {
            C.reset();
            C = NewComponent();
        } else {
            EXPECT_EQ(Call(L"ОткрытьПорт", {VInt(ScaleCom)}), 1);
        }
        ExpectWeightWorks();
    }
}

// Done, or the script letting go of the component altogether, from inside the operation's own
// event: the event call returns, and a new component gets the port.
TEST_F(InterruptionTest, DoneOrReleaseFromInsideTheEvent_LetsANewComponentUseThePort) {
    for (bool release : {false, true}) {
        SCOPED_TRACE(release ? "release" : "Done");
        C.reset();
        Host.ClearRecords();
        C = NewComponent();
        Host.Options().OnEvent = [this, release](const THostEvent& e) {
            if (e.Name != L"ReceiveGoodsEnd") return;
            if (release)
                C->Release();
            else
                C->Done();
        };
        EXPECT_EQ(Run(L"ПринятьТовары", L"ReceiveGoodsEnd", {VInt(1), VInt(2)}), L"2");
        Host.Options().OnEvent = nullptr;
        Host.Pump(100);
        EXPECT_EQ(Host.EventCalls().size(), 1u);
        C.reset();
        EXPECT_EQ(Scale().SlaveOpeners(), 0) << "the device is released once the handler's Done returned";
        C = NewComponent(false);
        EXPECT_EQ(Call(L"ОткрытьПорт", {VInt(ScaleCom)}), 1) << "at the first try";
        Scale().SetWeight(4321);
        ExpectWeightWorks();
    }
}

// A script that touches the list, the browsing position and the label format while a transfer
// runs cannot destroy the entry under an exchange, send an entry outside the list or ask for a
// line outside 1..12: the transfer runs as it started and ends with the full count.
TEST_F(InterruptionTest, ScriptChangesDuringATransfer_LeaveItRunningAsItStarted) {
    struct TRow {
        const char* Label;
        TKind Kind;
        const wchar_t* StartFormat;
        const wchar_t* MidFormat;
        int Lines;  // lines per entry as the transfer started
    };
    const TRow rows[] = {
        {"send, B9 then D0", TKind::Send, L"B9", L"D0", 12},
        {"receive, B9 then D0", TKind::Receive, L"B9", L"D0", 12},
        {"send, B4 then B9", TKind::Send, L"B4", L"B9", 2},
        {"receive, B4 then B9", TKind::Receive, L"B4", L"B9", 2},
    };
    const std::vector<int> goods = {1, 2, 3};
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Label);
        Prepare(row.Kind, int(goods.size()));
        Set(L"ФорматЭтикетки", VText(row.StartFormat));
        const TOperation op = OperationOf(row.Kind, int(goods.size()));
        ASSERT_EQ(Call(op.Method, op.Args), 1);
        int moments = 0;  // rounds of changes made while the transfer was pending
        for (int moment = 0; moment < 4; ++moment) {
            Host.Pump(moment == 0 ? 100 : 200);
            if (!Host.EventCalls().empty()) break;  // over: what follows would no longer be "during"
            ++moments;
            Call(L"ВыбратьТовары");
            Call(L"ПолучитьТовар", {VInt(0)});
            Call(L"ПолучитьТовар", {VInt(0)});
            Call(L"ПолучитьТовар", {VInt(2)});
            C->CallProc(L"Очистить");
            WriteEntry(*C, Host, SampleEntry(500 + moment, 12));
            Set(L"ФорматЭтикетки", VText(moment % 2 == 0 ? row.MidFormat : row.StartFormat));
            Call(L"ВыбратьТовары");
        }
        ASSERT_GE(moments, 1) << "no change came during the transfer";
        EXPECT_EQ(Await(op.Event, 30000), L"3") << "the full count";
        Host.Pump(50);
        EXPECT_EQ(Host.EventCalls().size(), 1u);
        const auto log = Scale().ExchangeLog();
        EXPECT_EQ(LogWords(log), GoodsWords(row.Kind == TKind::Send ? 5 : 6, goods,
                                            Subs(true, row.Lines, row.Kind == TKind::Receive)));
        EXPECT_EQ(FailedExchanges(log), 0u);
        for (const auto& r : log)
            EXPECT_TRUE((r.Sub >= 1 && r.Sub <= 12) || r.Sub == 32 || r.Sub == 33) << r.Sub;
        if (row.Kind == TKind::Send) {
            for (int n : goods) {
                const TEntry e = SampleEntry(n, 12);
                EXPECT_EQ(Scale().GoodsMain(n), MainBytes(e)) << "goods " << n;
                for (int l = 1; l <= row.Lines; ++l)
                    EXPECT_EQ(Scale().GoodsLine(n, l), OemField(e.Lines[size_t(l - 1)], 48))
                        << "goods " << n << " line " << l;
            }
        }
        EXPECT_EQ(Pass(), std::vector<LONG>(goods.begin(), goods.end())) << "the transfer's own entries";
    }
}

// A pulled cable in the middle of a transfer ends it with "-1" soon, not after a spin or a hang;
// after a close and the replug the port opens again and works.
TEST_F(InterruptionTest, APulledLineDuringATransfer_EndsItSoon_AndAReopenWorksAfterTheReplug) {
    struct TRow {
        const char* Label;
        bool ByFault;  // the scale pulls its line at the data of exchange 3; else the test pulls it
    };
    const TRow rows[] = {{"pulled by the test", false}, {"pulled at an exchange's data", true}};
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Label);
        Prepare(TKind::Receive, 20);
        if (row.ByFault) Scale().AddFault(TFaultAction::Unplug(TFaultStep::Data, 800), 3);
        auto start = TClock::now();
        ASSERT_EQ(Call(L"ПринятьТовары", {VInt(1), VInt(20), VInt(7)}), 1);
        if (!row.ByFault) {
            Host.Pump(300);
            ASSERT_TRUE(Host.EventCalls().empty()) << "the transfer should still run";
            start = TClock::now();
            Scale().Unplug();
        }
        EXPECT_EQ(Await(L"ReceiveGoodsEnd", 10000), L"-1");
        const double ms = MsSince(start);
        EXPECT_LT(ms, row.ByFault ? 4000.0 : 3000.0);
        std::printf("[ figures  ] %s: ended %.0f ms after %s\n", row.Label, ms,
                    row.ByFault ? "the start" : "the unplug");
        Host.Pump(500);
        EXPECT_EQ(Host.EventCalls().size(), 1u);

        EXPECT_EQ(C->CallProc(L"ЗакрытьПорт"), S_OK);
        if (row.ByFault)
            EXPECT_TRUE(Host.WaitUntil([] { return !Scale().PtyPath().empty(); }, 5000)) << "the scale comes back";
        else
            Scale().Replug();
        EXPECT_EQ(Call(L"ОткрытьПорт", {VInt(ScaleCom)}), 1);
        ExpectWeightWorks();
    }
}

// A host that lets go of the component without calling Done, in the middle of a transfer: the
// last release closes the port and ends the operation with its one event, and nothing crashes.
TEST_F(InterruptionTest, ReleasedWithoutDoneDuringATransfer_EndsItWithOneEvent) {
    Prepare(TKind::Receive, 0);
    C.reset();  // frees the port; its connection stays with the host
    Host.ClearRecords();
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(L"AddIn.Bilanco", &clsid), S_OK);
    TComPtr<IInitDone> init;
    ASSERT_EQ(
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IInitDone, reinterpret_cast<void**>(init.Put())),
        S_OK);
    ASSERT_EQ(init->Init(static_cast<THostDispatch*>(Host.Connections().back())), S_OK);
    TComPtr<ILanguageExtender> ext = init.Query<ILanguageExtender>(IID_ILanguageExtender);
    ASSERT_TRUE(ext);
    auto index = [&](const wchar_t* name) {
        long i = -1;
        TBstr b(name);
        ext->FindMethod(b.Get(), &i);
        return i;
    };
    auto call = [&](const wchar_t* name, const std::vector<TVariant>& args) {
        TSafeArray params = TSafeArray::OfVariants(args);
        TVariant result;
        EXPECT_EQ(ext->CallAsFunc(index(name), &result, params.Slot()), S_OK);
        return VariantInt(*result.Ptr(), -1);
    };
    ASSERT_EQ(call(L"ОткрытьПорт", {VInt(ScaleCom)}), 1);
    ASSERT_EQ(call(L"ПринятьТовары", {VInt(1), VInt(20), VInt(1)}), 1);
    Host.Pump(100);
    init.Reset();
    ext.Reset();  // the last reference: the component goes without Done
    Host.Pump(200);
    ASSERT_EQ(Host.Events().size(), 1u);
    EXPECT_EQ(Host.Events()[0].Name, L"ReceiveGoodsEnd");
    EXPECT_EQ(Host.Events()[0].Data, L"-1");
    C = NewComponent();
    ExpectWeightWorks();
}

// A host that offers no main frame: the component makes a window of its own for its wake-up
// messages, so operations still end with their events instead of waiting forever.
TEST_F(InterruptionTest, AHostWithoutAMainFrame_StillGetsEveryEvent) {
    Prepare(TKind::Receive, 0);
    C.reset();
    Host.ClearRecords();
    Host.Options().NoMainFrame = true;
    C = NewComponent();
    Host.Options().NoMainFrame = false;
    ExpectWeightWorks();
    EXPECT_EQ(Run(L"ПринятьТовары", L"ReceiveGoodsEnd", {VInt(1), VInt(3), VInt(1)}), L"3");
}
