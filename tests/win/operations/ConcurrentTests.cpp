// Several components in one host, each on a port of its own with a virtual scale of its own and
// goods of its own: transfers at once; a scale faulted or pulled mid-transfer; and one
// component closed, reopened, ended, let go of, started again, written to or given goods-list
// calls from inside another component's event, while it runs, while its ЗакрытьПорт waits and
// while its Done waits, and while its own end event is with the script. Every operation ends with exactly one event; no exchange of a stopped
// operation reaches any scale afterwards; every component's icon is its own and none is left.
#include <windows.h>
#include <shellapi.h>
#include <functional>
#include <map>
#include <set>
#include "OperationHarness.h"
#include "ShellStandIn.h"

namespace {

constexpr int Goods = 40;      // entries a transfer moves
constexpr unsigned HoldMs = 400;  // a held exchange: the scale answers this late (limit 800)

// One component with its own scale and port, and goods numbers of its own.
struct TUnit {
    TVirtualScale* Scale = nullptr;
    int Com = 0;
    int First = 0;  // its goods numbers: First .. First + Goods - 1
    std::unique_ptr<TComponent> C;
    const THostConnection* Connection = nullptr;
};

enum class TJob { Receive, Send };

const wchar_t* EventOf(TJob job) { return job == TJob::Receive ? L"ReceiveGoodsEnd" : L"SendGoodsEnd"; }

// The main records of the unit's goods on its scale, distinct per number.
void Seed(TVirtualScale& scale, int first) {
    for (int n = first; n < first + Goods; ++n)
        scale.SetGoodsMain(n, SeedMain(n));
}

size_t GoodsExchanges(TVirtualScale& scale) {
    size_t n = 0;
    for (const TExchangeRecord& r : scale.ExchangeLog())
        if (r.Command == 5 || r.Command == 6) ++n;
    return n;
}

}  // namespace

class ConcurrentTest : public OperationTest {
protected:
    std::vector<TUnit> Units;

    void SetUp() override {
        OperationTest::SetUp();
        if (HasFatalFailure()) return;
        C.reset();  // the units make their own
        if (!ExtraScale(0)) GTEST_SKIP() << "no extra scales in this process";
        ASSERT_TRUE(InstallShellStandIn(GetModuleHandleA("Bilanco.dll")));
        for (int i = -1; i < ExtraScaleCount; ++i) {
            TVirtualScale& scale = i < 0 ? Scale() : *ExtraScale(i);
            if (scale.PtyPath().empty()) scale.Replug();
            scale.Reset();
            scale.ClearFaults();
            scale.SetInstant(true);
            scale.ClearExchangeLog();
        }
    }

    void TearDown() override {
        Host.Options().OnEvent = nullptr;
        Units.clear();
        OperationTest::TearDown();
    }

    // k units on ScaleCom and the extra ports, each open, its goods on its scale.
    void MakeUnits(int k) {
        Units.clear();
        for (int i = 0; i < k; ++i) {
            TUnit u;
            u.Scale = i == 0 ? &Scale() : ExtraScale(i - 1);
            u.Com = i == 0 ? ScaleCom : ExtraCom(i - 1);
            u.First = 100 * (i + 1);
            u.C = Host.CreateComponent();
            ASSERT_TRUE(u.C);
            u.Connection = &u.C->Connection();
            ASSERT_EQ(u.C->Set(L"НомерВесов", VInt(ScaleNumber)), S_OK);
            ASSERT_EQ(u.C->Call(L"ОткрытьПорт", {VInt(u.Com)}).Int(), 1) << "COM" << u.Com;
            Seed(*u.Scale, u.First);
            u.Scale->ClearExchangeLog();
            Units.push_back(std::move(u));
        }
    }

    // A send's list: the unit's own numbers.
    void PrepareSend(TUnit& u) {
        u.C->CallProc(L"Очистить");
        for (int n = u.First; n < u.First + Goods; ++n)
            ASSERT_EQ(WriteEntry(*u.C, Host, SampleEntry(n)), 1);
        u.Scale->ClearGoods();
    }

    LONG Start(TUnit& u, TJob job) {
        if (job == TJob::Receive) return u.C->Call(L"ПринятьТовары", {VInt(u.First), VInt(Goods), VInt(1)}).Int();
        return u.C->Call(L"ОтправитьТовары", {VInt(1)}).Int();
    }

    // The events that came through the unit's connection.
    std::vector<THostEvent> EventsOf(const TUnit& u) const {
        std::vector<THostEvent> events;
        for (const THostEvent& e : Host.Events())
            if (e.Connection == u.Connection) events.push_back(e);
        return events;
    }

    // Pumps until every unit has at least the events it expects, then a while longer, so that a
    // late second event would show.
    void Settle(const std::map<size_t, size_t>& expected) {
        Host.WaitUntil(
            [&] {
                for (const auto& [unit, count] : expected)
                    if (EventsOf(Units[unit]).size() < count) return false;
                return true;
            },
            20000);
        Host.Pump(300);
    }

    // What the unit holds after a good transfer: its goods, exact.
    void ExpectExact(TUnit& u, TJob job) {
        if (!u.C) return;
        if (job == TJob::Receive) {
            std::vector<LONG> expected;
            for (int n = u.First; n < u.First + Goods; ++n)
                expected.push_back(n);
            EXPECT_EQ(PassOf(u), expected) << "COM" << u.Com;
            ASSERT_EQ(u.C->Call(L"ПолучитьТовар", {VInt(u.First + 7)}).Int(), 1);
            EXPECT_EQ(u.C->Get(L"Наименование1").Text(), L"SEED" + std::to_wstring(u.First + 7));
        } else {
            EXPECT_EQ(u.Scale->GoodsWrittenCount(), uint64_t(Goods)) << "COM" << u.Com;
            for (int n : {u.First, u.First + Goods / 2, u.First + Goods - 1})
                EXPECT_EQ(u.Scale->GoodsMain(n), MainBytes(SampleEntry(n))) << "goods " << n << " on COM" << u.Com;
        }
    }

    std::vector<LONG> PassOf(TUnit& u) {
        std::vector<LONG> numbers;
        if (u.C->Call(L"ВыбратьТовары").Int() != 1) return numbers;
        while (u.C->Call(L"ПолучитьТовар", {VInt(0)}).Int() == 1)
            numbers.push_back(u.C->Get(L"НомерТовара").Int());
        return numbers;
    }

    // The icons' hides go through their own threads: gone within moments.
    bool NoIconLeft() {
        return Host.WaitUntil([] { return ShownIcons().empty(); }, 3000);
    }
};

// ---- Transfers side by side, and faults on one of them

TEST_F(ConcurrentTest, TransfersAtOnce_WithAFaultOrAPulledLineOnOne_EndOnceEach_AndTheOthersStayExact) {
    enum class TTrouble { None, Fault, Unplug };
    struct TRow {
        const char* Label;
        std::vector<TJob> Jobs;  // one per unit, 2 to 4
        TTrouble Trouble;
        size_t Troubled;  // the unit it hits
    };
    const TRow rows[] = {
        {"two receives", {TJob::Receive, TJob::Receive}, TTrouble::None, 0},
        {"two sends", {TJob::Send, TJob::Send}, TTrouble::None, 0},
        {"a receive and a send", {TJob::Receive, TJob::Send}, TTrouble::None, 0},
        {"four, mixed", {TJob::Receive, TJob::Send, TJob::Receive, TJob::Send}, TTrouble::None, 0},
        {"three receives, the second faulted", {TJob::Receive, TJob::Receive, TJob::Receive}, TTrouble::Fault, 1},
        {"four, a send faulted", {TJob::Receive, TJob::Send, TJob::Send, TJob::Receive}, TTrouble::Fault, 2},
        {"three, the first pulled", {TJob::Receive, TJob::Send, TJob::Receive}, TTrouble::Unplug, 0},
        {"four, a send pulled", {TJob::Send, TJob::Receive, TJob::Send, TJob::Receive}, TTrouble::Unplug, 3},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Label);
        Host.ClearRecords();
        MakeUnits(int(row.Jobs.size()));
        if (HasFatalFailure()) return;
        for (size_t i = 0; i < Units.size(); ++i) {
            ASSERT_EQ(Units[i].C->Set(L"Подсказка", VText(L"scale " + std::to_wstring(i + 1))), S_OK);
            if (row.Jobs[i] == TJob::Send) PrepareSend(Units[i]);
            if (HasFatalFailure()) return;
            Units[i].Scale->SetInstant(false);  // line timing: the transfers overlap
        }
        TVirtualScale& troubled = *Units[row.Troubled].Scale;
        if (row.Trouble == TTrouble::Fault) troubled.AddFault(TFaultAction::Wrong(TFaultStep::End, 0x44), 9);
        if (row.Trouble == TTrouble::Unplug) troubled.AddFault(TFaultAction::Unplug(TFaultStep::Data, 800), 9);
        ResetShellCalls();
        for (size_t i = 0; i < Units.size(); ++i)
            ASSERT_EQ(Start(Units[i], row.Jobs[i]), 1);
        std::map<size_t, size_t> expected;
        for (size_t i = 0; i < Units.size(); ++i)
            expected[i] = 1;
        Settle(expected);

        for (size_t i = 0; i < Units.size(); ++i) {
            SCOPED_TRACE("unit " + std::to_string(i));
            const std::vector<THostEvent> events = EventsOf(Units[i]);
            ASSERT_EQ(events.size(), 1u) << "exactly one event";
            EXPECT_EQ(events[0].Name, EventOf(row.Jobs[i]));
            const bool hit = row.Trouble != TTrouble::None && i == row.Troubled;
            EXPECT_EQ(events[0].Data, hit ? L"-1" : std::to_wstring(Goods));
            if (!hit) ExpectExact(Units[i], row.Jobs[i]);
        }
        // Every transfer showed an icon of its own, with its own tip, and none is left.
        EXPECT_TRUE(NoIconLeft());
        const TShellCallStats calls = TakeShellCalls(3000);
        std::map<UINT, std::vector<const TShellIconCall*>> perIcon;
        for (const TShellIconCall& call : calls.IconCalls)
            perIcon[call.Id].push_back(&call);
        EXPECT_EQ(perIcon.size(), Units.size()) << "one icon per transfer";
        std::set<std::string> tips;
        for (const auto& [id, list] : perIcon) {
            ASSERT_FALSE(list.empty());
            EXPECT_EQ(list.front()->Message, DWORD(NIM_ADD)) << "icon " << id;
            EXPECT_EQ(list.back()->Message, DWORD(NIM_DELETE)) << "icon " << id;
            for (size_t n = 1; n + 1 < list.size(); ++n)
                EXPECT_EQ(list[n]->Message, DWORD(NIM_MODIFY)) << "icon " << id << " hidden mid-transfer";
            tips.insert(list.front()->Tip);
        }
        EXPECT_EQ(tips.size(), Units.size()) << "each icon has its component's tip";
        for (TUnit& u : Units) {
            u.Scale->SetInstant(true);
            u.Scale->ClearFaults();
        }
        if (troubled.PtyPath().empty()) troubled.Replug();
        Units.clear();
        EXPECT_TRUE(NoIconLeft());
    }
}

// ---- One component called from inside another's event

namespace {

// The target, when the other's event comes: running; inside its ЗакрытьПорт's wait; inside its
// Done's wait; inside its own end event, whose handler waits in a message loop (a dialog).
enum class TState { Running, Closing, Ending, InEndEvent };
enum class TAct { Close, OpenOther, OpenSame, Done, Release, StartWeight, StartReceive, Properties, GoodsList };

const char* Label(TState s) {
    switch (s) {
    case TState::Running: return "while it runs";
    case TState::Closing: return "while its ЗакрытьПорт waits";
    case TState::Ending: return "while its Done waits";
    case TState::InEndEvent: return "while its own end event is with the script";
    }
    return "?";
}

const char* Label(TAct a) {
    switch (a) {
    case TAct::Close: return "ЗакрытьПорт";
    case TAct::OpenOther: return "ОткрытьПорт(another free port)";
    case TAct::OpenSame: return "ОткрытьПорт(its port)";
    case TAct::Done: return "Done";
    case TAct::Release: return "release of the last reference";
    case TAct::StartWeight: return "ПолучитьТекущийВес";
    case TAct::StartReceive: return "ПринятьТовары";
    case TAct::Properties: return "property writes";
    case TAct::GoodsList: return "goods-list methods";
    }
    return "?";
}

}  // namespace

TEST_F(ConcurrentTest, AComponentCalledFromAnothersEvent_EndsItsOperationOnce_AndRunsNothingOnAfterItsClose) {
    const TState states[] = {TState::Running, TState::Closing, TState::Ending, TState::InEndEvent};
    const TAct acts[] = {TAct::Close,        TAct::OpenOther,    TAct::OpenSame,   TAct::Done,     TAct::Release,
                         TAct::StartWeight, TAct::StartReceive, TAct::Properties, TAct::GoodsList};
    const TJob jobs[] = {TJob::Receive, TJob::Send};
    for (TJob job : jobs) {
        for (TState state : states) {
            for (TAct act : acts) {
                SCOPED_TRACE(std::string(job == TJob::Receive ? "receive" : "send") + " of A, " + Label(act) +
                             " on A from B's event " + Label(state));
                Host.ClearRecords();
                // A: the target, running a transfer; B: the other, whose end event acts on A;
                // C: a bystander receiving its own goods meanwhile; the fourth port's scale is
                // the free one A may be moved to.
                MakeUnits(3);
                if (HasFatalFailure()) return;
                TUnit& a = Units[0];
                TUnit& b = Units[1];
                TUnit& c = Units[2];
                const int freeCom = ExtraCom(2);
                TVirtualScale& free = *ExtraScale(2);
                free.ClearExchangeLog();
                if (job == TJob::Send) PrepareSend(a);
                if (HasFatalFailure()) return;
                // A's third exchange is held, so that it is under way when B's event comes.
                a.Scale->AddFault(TFaultAction::Delay(TFaultStep::End, HoldMs), 3);

                struct {
                    bool Modal = false;  // A's own handler's message loop
                    int Calls = 0;
                    LONG Answer = LONG_MIN;
                    std::vector<LONG> ListAnswers;
                    std::vector<HRESULT> Writes;
                } seen;
                Host.Options().OnEvent = [&](const THostEvent& e) {
                    if (state == TState::InEndEvent && e.Connection == a.Connection && !seen.Modal) {
                        // A's script shows a dialog: B's end comes in its message loop.
                        seen.Modal = true;
                        EXPECT_EQ(b.C->Call(L"ПолучитьТекущийВес").Int(), 1);
                        Host.WaitUntil([&] { return seen.Calls > 0; }, 5000);
                        return;
                    }
                    if (e.Connection != b.Connection || seen.Calls++ > 0) return;
                    switch (act) {
                    case TAct::Close: a.C->CallProc(L"ЗакрытьПорт"); break;
                    case TAct::OpenOther: seen.Answer = a.C->Call(L"ОткрытьПорт", {VInt(freeCom)}).Int(); break;
                    case TAct::OpenSame: seen.Answer = a.C->Call(L"ОткрытьПорт", {VInt(a.Com)}).Int(); break;
                    case TAct::Done: a.C->InitDone()->Done(); break;
                    case TAct::Release: a.C->Abandon(); break;
                    case TAct::StartWeight: seen.Answer = a.C->Call(L"ПолучитьТекущийВес").Int(); break;
                    case TAct::StartReceive:
                        seen.Answer = a.C->Call(L"ПринятьТовары", {VInt(a.First), VInt(2), VInt(1)}).Int();
                        break;
                    case TAct::Properties:
                        for (const auto& [name, value] : std::vector<std::pair<std::wstring, TVariant>>{
                                 {L"НомерВесов", VInt(ScaleNumber)},
                                 {L"ФорматЭтикетки", VText(L"B9")},
                                 {L"ОтображатьИконку", VInt(3)},
                                 {L"Подсказка", VText(L"changed")},
                                 {L"НомерТовара", VInt(a.First)}})
                            seen.Writes.push_back(a.C->Set(name, value));
                        break;
                    case TAct::GoodsList:
                        seen.ListAnswers.push_back(a.C->Call(L"ЗаписатьТовар").Int());
                        a.C->CallProc(L"Очистить");
                        seen.ListAnswers.push_back(a.C->Call(L"ВыбратьТовары").Int());
                        seen.ListAnswers.push_back(a.C->Call(L"ПолучитьТовар", {VInt(0)}).Int());
                        seen.ListAnswers.push_back(a.C->Call(L"ПолучитьТовар", {VInt(a.First)}).Int());
                        break;
                    }
                };

                ASSERT_EQ(Start(a, job), 1);
                ASSERT_EQ(Start(c, TJob::Receive), 1);
                Host.Pump(100);  // A is inside its held exchange now
                ASSERT_TRUE(EventsOf(a).empty()) << "A should still run";
                if (state != TState::InEndEvent) {
                    ASSERT_EQ(b.C->Call(L"ПолучитьТекущийВес").Int(), 1);
                }
                // No pumping in between: B's end can only arrive inside A's wait, or, while A
                // runs, from the message loop.
                if (state == TState::Closing) {
                    EXPECT_EQ(a.C->CallProc(L"ЗакрытьПорт"), S_OK);
                }
                if (state == TState::Ending) {
                    EXPECT_EQ(a.C->Done(), S_OK);
                }
                if (state == TState::Closing || state == TState::Ending) {
                    EXPECT_EQ(seen.Calls, 1) << "B's event came inside A's wait";
                    EXPECT_EQ(EventsOf(a).size(), 1u) << "A's end is sent by the time its close returns";
                }
                Settle({{0, 1}, {1, 1}, {2, 1}});
                Host.Options().OnEvent = nullptr;

                // Exactly one event each, and the one each operation ends with.
                const std::vector<THostEvent> ofA = EventsOf(a), ofB = EventsOf(b), ofC = EventsOf(c);
                ASSERT_EQ(ofC.size(), 1u);
                EXPECT_EQ(ofC[0].Data, std::to_wstring(Goods)) << "the bystander's receive";
                ExpectExact(c, TJob::Receive);
                ASSERT_EQ(ofB.size(), 1u);
                EXPECT_EQ(ofB[0].Name, L"GetCurrentWeightEnd");
                EXPECT_EQ(ofB[0].Data, L"0");
                ASSERT_EQ(ofA.size(), 1u) << "A ends exactly once";
                EXPECT_EQ(ofA[0].Name, EventOf(job));
                // Inside its own end event, A's transfer has already ended well.
                const bool stopped = state == TState::Closing || state == TState::Ending ||
                                     (state == TState::Running &&
                                      (act == TAct::Close || act == TAct::Done || act == TAct::Release));
                if (state == TState::InEndEvent) {
                    EXPECT_EQ(seen.Calls, 1) << "B's event came inside A's end event";
                }
                EXPECT_EQ(ofA[0].Data, stopped ? L"-1" : std::to_wstring(Goods));
                for (const THostEvent& e : Host.Events())
                    EXPECT_FALSE(e.Name.empty()) << "an event without a name";

                // What A answered inside B's event.
                switch (act) {
                case TAct::OpenOther:
                case TAct::OpenSame:
                    // Open: it stays on its device. Closing: the old thread may hold its device.
                    EXPECT_EQ(seen.Answer, state == TState::Running || state == TState::InEndEvent ? 1 : 0);
                    break;
                case TAct::StartWeight:
                case TAct::StartReceive:
                    // Inside its end event A still counts as busy.
                    EXPECT_EQ(seen.Answer, 0) << "A's operation is pending";
                    break;
                case TAct::Properties:
                    for (HRESULT hr : seen.Writes)
                        EXPECT_EQ(hr, S_OK);
                    break;
                case TAct::GoodsList:
                    // ЗаписатьТовар is refused while the transfer runs; the list is browsed as it is.
                    ASSERT_EQ(seen.ListAnswers.size(), 4u);
                    if (state != TState::InEndEvent) {
                        EXPECT_EQ(seen.ListAnswers[0], 0);
                    }
                    break;
                default: break;
                }

                // Nothing of A's old operation runs on: not on its scale, not on the free port.
                const size_t onA = GoodsExchanges(*a.Scale);
                EXPECT_LE(onA, size_t(Goods));
                Host.Pump(300);
                EXPECT_EQ(GoodsExchanges(*a.Scale), onA) << "exchanges after A's end";
                EXPECT_EQ(GoodsExchanges(free), 0u) << "A's transfer went on on another port";
                // Inside its end event the list is the script's again: Очистить empties it.
                const bool keptList =
                    (act != TAct::GoodsList || state != TState::InEndEvent) && act != TAct::Done && act != TAct::Release;
                if (!stopped && keptList) ExpectExact(a, job);

                // Where A is left, and that it still works (or is gone).
                const bool gone = state == TState::Ending || act == TAct::Done || act == TAct::Release;
                const bool open =
                    !gone && (state == TState::Running || state == TState::InEndEvent) && act != TAct::Close;
                a.Scale->ClearFaults();
                if (!gone) {
                    const LONG started = a.C->Call(L"ПолучитьТекущийВес").Int();
                    EXPECT_EQ(started, open ? 1 : 0) << "A's port should be " << (open ? "open" : "closed");
                    if (started == 1) {
                        EXPECT_TRUE(Host.WaitForEvent(L"GetCurrentWeightEnd", 5000, a.Connection));
                    }
                }
                EXPECT_TRUE(NoIconLeft());
                Units.clear();
                EXPECT_EQ(Scale().SlaveOpeners(), 0) << "A's device released";
                EXPECT_EQ(free.SlaveOpeners(), 0);
            }
        }
    }
}

// The reproduction as it was reported: A receives 40 entries; B's end comes while A's
// ЗакрытьПорт waits; B's handler moves A to another free port, or ends it.
TEST_F(ConcurrentTest, BsEndInsideAsClose_ReopenOrDoneOfA_NeitherRunsAsTransferOnNorWritesIntoItsList) {
    for (bool done : {false, true}) {
        SCOPED_TRACE(done ? "B's handler calls A.Done()" : "B's handler calls A.ОткрытьПорт(another port)");
        Host.ClearRecords();
        MakeUnits(2);
        if (HasFatalFailure()) return;
        TUnit& a = Units[0];
        TUnit& b = Units[1];
        TVirtualScale& free = *ExtraScale(1);
        free.ClearExchangeLog();
        a.Scale->SetInstant(false);  // line timing: A's close lands in the middle of an exchange
        LONG reopen = LONG_MIN;
        Host.Options().OnEvent = [&](const THostEvent& e) {
            if (e.Connection != b.Connection) return;
            if (done)
                a.C->Done();
            else
                reopen = a.C->Call(L"ОткрытьПорт", {VInt(ExtraCom(1))}).Int();
        };
        ASSERT_EQ(Start(a, TJob::Receive), 1);
        Host.Pump(200);
        ASSERT_EQ(b.C->Call(L"ПолучитьТекущийВес").Int(), 1);
        EXPECT_EQ(a.C->CallProc(L"ЗакрытьПорт"), S_OK);
        Settle({{0, 1}, {1, 1}});
        Host.Options().OnEvent = nullptr;
        const std::vector<THostEvent> ofA = EventsOf(a);
        ASSERT_EQ(ofA.size(), 1u);
        EXPECT_EQ(ofA[0].Name, L"ReceiveGoodsEnd");
        EXPECT_EQ(ofA[0].Data, L"-1");
        EXPECT_EQ(GoodsExchanges(free), 0u);
        if (!done) {
            EXPECT_EQ(reopen, 0) << "refused while A's old exchange still holds its device";
            EXPECT_EQ(a.C->Call(L"ОткрытьПорт", {VInt(ExtraCom(1))}).Int(), 1) << "after the close, it opens";
            EXPECT_EQ(Host.Events().size(), 2u);
        }
        a.Scale->SetInstant(true);
        Units.clear();
    }
}
