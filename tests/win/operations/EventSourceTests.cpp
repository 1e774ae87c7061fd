// ИсточникСобытий: every end event of an object carries the source its script named, as it was
// when the operation started (a rename while it runs names the next one); error reports keep
// "Ponderant". And the three-scale module of docs/ru/examples.md (docs/examples/sample-module.txt)
// followed step by step: one load of the library, three objects each with its source, one
// handler that tells them apart by the source alone, every scale's next operation started from
// the timer or from inside another scale's end event, one scale's failure retried while the
// others' lists stay.
#include <climits>
#include <functional>
#include <map>
#include "OperationHarness.h"

class EventSourceTest : public OperationTest {};

TEST_F(EventSourceTest, EveryEnd_CarriesTheSourceAsTheOperationStarted_ErrorReportsKeepPonderant) {
    struct TRow {
        const char* Label;
        std::function<void()> Prepare;
        std::wstring Method;
        std::vector<TVariant> Args;
        std::wstring Event, Data;
        bool CloseMidway;  // ЗакрытьПорт while it runs: the end comes inside the close
    };
    auto sendList = [this] {
        C->CallProc(L"Очистить");
        for (int n = 1; n <= 3; ++n)
            ASSERT_EQ(WriteEntry(*C, Host, SampleEntry(n)), 1);
    };
    const TRow rows[] = {
        {"a weight read", nullptr, L"ПолучитьТекущийВес", {}, L"GetCurrentWeightEnd", L"0", false},
        {"a failed weight read", [] { Scale().AddFault(TFaultAction::Wrong(TFaultStep::End, 0x44), 1); },
         L"ПолучитьТекущийВес", {}, L"GetCurrentWeightEnd", L"-1", false},
        {"a receive", nullptr, L"ПринятьТовары", {VInt(1), VInt(5), VInt(1)}, L"ReceiveGoodsEnd", L"5", false},
        {"a send", sendList, L"ОтправитьТовары", {VInt(1)}, L"SendGoodsEnd", L"3", false},
        {"a receive ended by ЗакрытьПорт", [] { Scale().SetInstant(false); }, L"ПринятьТовары",
         {VInt(1), VInt(40), VInt(1)}, L"ReceiveGoodsEnd", L"-1", true},
    };
    int k = 0;
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Label);
        Host.ClearRecords();
        const std::wstring started = L"Весы «" + std::to_wstring(++k) + L"»", renamed = L"после " + started;
        Set(L"ИсточникСобытий", VText(started));
        if (row.Prepare) row.Prepare();
        if (HasFatalFailure()) return;
        ASSERT_EQ(Call(row.Method, row.Args), 1);
        Set(L"ИсточникСобытий", VText(renamed));  // while it runs
        if (row.CloseMidway) {
            Host.Pump(200);
            EXPECT_EQ(C->CallProc(L"ЗакрытьПорт"), S_OK);
            ASSERT_EQ(Host.Events().size(), 1u) << "the end comes inside the close";
        }
        EXPECT_EQ(Await(row.Event, 10000, started), row.Data);
        ASSERT_EQ(Host.Events().size(), 1u);
        EXPECT_EQ(Host.Events()[0].Source, started);
        Scale().SetInstant(true);
        Scale().ClearFaults();
        if (row.CloseMidway) {
            ASSERT_EQ(Call(L"ОткрытьПорт", {VInt(ScaleCom)}), 1);
        }
        // The next operation carries the new name.
        EXPECT_EQ(Run(L"ПолучитьТекущийВес", L"GetCurrentWeightEnd"), L"0");
        ASSERT_EQ(Host.Events().size(), 2u);
        EXPECT_EQ(Host.Events()[1].Source, renamed);
        EXPECT_TRUE(Host.Errors().empty());
    }
    // An error report names the extension, whatever the object's source.
    Host.ClearRecords();
    C->CallProc(L"ЗакрытьПорт");
    EXPECT_EQ(Call(L"ПолучитьТекущийВес"), 0);
    ASSERT_EQ(Host.Errors().size(), 1u);
    EXPECT_EQ(Host.Errors()[0].Description, L" Не открыт порт.");
    EXPECT_EQ(Host.Errors()[0].Source, L"Ponderant");
}

// ---- The documented three-scale module

namespace {

constexpr int Scales = 3;   // ЧислоВесов
constexpr int Numbers = 10;  // СколькоНомеров
// What scale k holds under goods number n: its own name, so each object's list shows whose it is.
int SeedOf(int k, int n) { return 100 * (k + 1) + n; }

// The module's variables and procedures for three scales, as sample-module.txt has them (with
// the two operations a test can drive without a catalogue: "Вес" and "ЗагрузкаТоваров").
class TThreeScaleModule {
public:
    struct TScaleVars {
        std::unique_ptr<TComponent> Object;  // Весы[Н]
        std::wstring Name;                   // ИмяВесов[Н]
        int Port = 0;                        // ПортВесов[Н]
        std::vector<std::wstring> Queue;     // Очередь[Н]
        std::wstring Current, Retry;         // ТекущаяОперация[Н], ПовторитьОперацию[Н]
        int TriesLeft = 3;
        bool Ready = false;  // ВесыНаМесте[Н]
        // What the test notes on the way.
        std::vector<std::pair<std::wstring, std::wstring>> Ends;  // event, data
        std::vector<int> Received;                                // ПоказатьПринятые: seeds seen
    };

    TThreeScaleModule(THost& host, const int (&ports)[Scales]) : Host(host) {
        for (int n = 0; n < Scales; ++n) {
            S[n].Name = L"Весы" + std::to_wstring(n + 1);  // ИмяВесов[Н] = "Весы" + Н
            S[n].Port = ports[n];
        }
    }

    // ПриОткрытии: ЗагрузитьВнешнююКомпоненту once, then each scale's object and port.
    void Open() {
        Loads += Host.EnsureRegistered() == S_OK;
        for (int n = 0; n < Scales; ++n)
            S[n].Ready = Connect(n);
    }
    bool Connect(int n) {  // ПодключитьВесы(Н), the library already loaded
        TScaleVars& s = S[n];
        s.Object = Host.CreateComponent();
        if (!s.Object) return false;
        s.Object->Set(L"ИсточникСобытий", VText(s.Name));
        s.Object->Set(L"Подсказка", VText(s.Name));
        s.Object->Set(L"ОтображатьИконку", VInt(2));
        s.Object->Set(L"НомерВесов", VInt(ScaleNumber));
        return s.Object->Call(L"ОткрытьПорт", {VInt(s.Port)}).Int() == 1;
    }
    LONG Begin(int n, const std::wstring& op) {  // НачатьОперацию(Н, Операция)
        if (op == L"Вес") return S[n].Object->Call(L"ПолучитьТекущийВес").Int();
        return S[n].Object->Call(L"ПринятьТовары", {VInt(1), VInt(Numbers), VInt(1)}).Int();
    }
    void StartNext(int n) {  // ЗапуститьСледующую(Н)
        TScaleVars& s = S[n];
        if (!s.Ready || !s.Current.empty()) return;
        std::wstring op;
        if (!s.Retry.empty()) {
            op = s.Retry;
            s.Retry.clear();
            s.Object->CallProc(L"ЗакрытьПорт");
            if (s.Object->Call(L"ОткрытьПорт", {VInt(s.Port)}).Int() != 1) return;
        } else if (!s.Queue.empty()) {
            op = s.Queue.front();
            s.Queue.erase(s.Queue.begin());
        } else {
            return;
        }
        const LONG started = Begin(n, op);
        EXPECT_EQ(started, 1) << "«" << Narrow(op) << "» did not start on " << Narrow(s.Name);
        if (started == 1) s.Current = op;
        if (started == 1 && InsideHandlerOf >= 0 && InsideHandlerOf != n) ++StartedInsideAnothersEnd;
    }
    void Timer() {  // ЗапуститьОчереди
        for (int n = 0; n < Scales; ++n)
            StartNext(n);
    }

    // ОбработкаВнешнегоСобытия(Источник, Событие, Данные): the source alone says whose it is.
    void Handle(const THostEvent& e) {
        int n = 0;
        while (n < Scales && e.Source != S[n].Name) ++n;  // ВесыПоИсточнику
        if (n == Scales) return;
        TScaleVars& s = S[n];
        EXPECT_EQ(e.Connection, &s.Object->Connection()) << "the source named another object";
        s.Ends.push_back({e.Name, e.Data});
        if (FirstEnd) {
            FirstEnd = false;
            for (int other = 0; other < Scales; ++other)
                if (other != n) PendingAtFirstEnd += !S[other].Current.empty();
            if (Host.Options().Delivery == TEventDelivery::DuringCall)
                OwnStartInsideOwnEnd = s.Object->Call(L"ПолучитьТекущийВес").Int();
        }
        InsideHandlerOf = n;
        const std::wstring op = s.Current;  // Операция = ТекущаяОперация[Н]
        s.Current.clear();
        if (e.Data == L"-1")
            AfterFailure(n, op);
        else if (e.Name == L"ReceiveGoodsEnd")
            ShowReceived(n);
        for (int other = 0; other < Scales; ++other)
            if (other != n) StartNext(other);
        InsideHandlerOf = -1;
    }
    void AfterFailure(int n, const std::wstring& op) {  // ПослеСбоя(Н, Операция, ...): this scale alone
        TScaleVars& s = S[n];
        EXPECT_EQ(s.Object->Call(L"ВыбратьТовары").Int(), 0) << "a failure empties its own list";
        for (int other = 0; other < Scales; ++other) {
            if (other != n && !S[other].Received.empty()) {
                EXPECT_EQ(S[other].Object->Call(L"ВыбратьТовары").Int(), 1) << "and no other object's";
            }
        }
        if (s.TriesLeft-- > 0) s.Retry = op;
    }
    void ShowReceived(int n) {  // ПоказатьПринятые(Н)
        TScaleVars& s = S[n];
        s.Received.clear();
        if (s.Object->Call(L"ВыбратьТовары").Int() != 1) return;
        while (s.Object->Call(L"ПолучитьТовар", {VInt(0)}).Int() == 1)
            s.Received.push_back(std::stoi(s.Object->Get(L"Наименование1").Text().substr(4)));
    }
    bool Idle() const {
        for (const TScaleVars& s : S)
            if (!s.Current.empty() || !s.Queue.empty() || !s.Retry.empty()) return false;
        return true;
    }

    THost& Host;
    TScaleVars S[Scales];
    int Loads = 0;
    bool FirstEnd = true;
    int PendingAtFirstEnd = 0;
    LONG OwnStartInsideOwnEnd = LONG_MIN;
    int InsideHandlerOf = -1;
    int StartedInsideAnothersEnd = 0;
};

}  // namespace

class ThreeScaleModuleTest : public OperationTest {
protected:
    void SetUp() override {
        OperationTest::SetUp();
        if (HasFatalFailure()) return;
        C.reset();  // the module makes its own
        if (!ExtraScale(1)) GTEST_SKIP() << "no extra scales in this process";
        for (int k = 0; k < Scales; ++k) {
            TVirtualScale& scale = ScaleOf(k);
            if (scale.PtyPath().empty()) scale.Replug();
            scale.Reset();
            scale.ClearFaults();
            scale.SetInstant(false);  // line timing: the three run side by side
            for (int n = 1; n <= Numbers; ++n)
                scale.SetGoodsMain(n, SeedMain(SeedOf(k, n)));
        }
    }
    void TearDown() override {
        Host.Options().OnEvent = nullptr;
        for (int k = 0; k < Scales; ++k)
            if (ExtraScale(1)) {
                ScaleOf(k).SetInstant(true);
                ScaleOf(k).ClearFaults();
            }
        OperationTest::TearDown();
    }
    static TVirtualScale& ScaleOf(int k) { return k == 0 ? Scale() : *ExtraScale(k - 1); }
};

TEST_F(ThreeScaleModuleTest, OneLoadThreeObjects_OneHandlerByTheSource_RunSideBySide_AFailureStaysOnItsScale) {
    for (TEventDelivery delivery : {TEventDelivery::DuringCall, TEventDelivery::AfterCall}) {
        const bool during = delivery == TEventDelivery::DuringCall;
        SCOPED_TRACE(during ? "the handler runs inside the event's call" : "the host delivers the event later");
        Host.ClearRecords();
        Host.Options().Delivery = delivery;
        // Scale 2's receive fails once (the first exchange of its second operation's third goods).
        ScaleOf(1).AddFault(TFaultAction::Wrong(TFaultStep::End, 0x44), 1 + 3);
        const int ports[Scales] = {ScaleCom, ExtraCom(0), ExtraCom(1)};
        TThreeScaleModule module(Host, ports);
        Host.Options().OnEvent = [&](const THostEvent& e) { module.Handle(e); };
        module.Open();
        ASSERT_EQ(module.Loads, 1);
        for (const auto& s : module.S)
            ASSERT_TRUE(s.Ready) << Narrow(s.Name);
        for (auto& s : module.S)  // КнопкаВес, then КнопкаЗагрузить: each scale's own queue
            s.Queue = {L"Вес", L"ЗагрузкаТоваров"};
        module.Timer();  // the first tick starts all three at once
        // ОбработкаОжидания("ЗапуститьОчереди", 1): a tick a second; in between, a scale whose
        // operation ended waits for the tick or for another scale's end event.
        DWORD lastTick = GetTickCount();
        EXPECT_TRUE(Host.WaitUntil(
            [&] {
                if (module.Idle()) return true;
                if (GetTickCount() - lastTick >= 1000) {
                    lastTick = GetTickCount();
                    module.Timer();
                }
                return false;
            },
            60000));
        Host.Options().OnEvent = nullptr;

        // The three weight reads were under way together: at the first end the other two ran.
        EXPECT_EQ(module.PendingAtFirstEnd, 2);
        if (during) {
            EXPECT_EQ(module.OwnStartInsideOwnEnd, 0) << "an object is busy inside its own end event";
        }
        EXPECT_GE(module.StartedInsideAnothersEnd, 1) << "another scale starts from inside an end event";
        // Each scale's events in the order of its own operations; scale 2's failed receive retried.
        const std::vector<std::pair<std::wstring, std::wstring>> plain = {
            {L"GetCurrentWeightEnd", L"0"}, {L"ReceiveGoodsEnd", std::to_wstring(Numbers)}};
        const std::vector<std::pair<std::wstring, std::wstring>> retried = {
            {L"GetCurrentWeightEnd", L"0"}, {L"ReceiveGoodsEnd", L"-1"}, {L"ReceiveGoodsEnd", std::to_wstring(Numbers)}};
        for (int k = 0; k < Scales; ++k) {
            SCOPED_TRACE(Narrow(module.S[k].Name));
            EXPECT_EQ(module.S[k].Ends, k == 1 ? retried : plain);
            std::vector<int> seeds;
            for (int n = 1; n <= Numbers; ++n)
                seeds.push_back(SeedOf(k, n));
            EXPECT_EQ(module.S[k].Received, seeds) << "each object's list holds its own scale's goods";
        }
        EXPECT_EQ(Host.Events().size(), size_t(2 + 3 + 2));
        for (const THostEvent& e : Host.Events())
            EXPECT_TRUE(e.Source == L"Весы1" || e.Source == L"Весы2" || e.Source == L"Весы3") << Narrow(e.Source);
        EXPECT_TRUE(Host.Errors().empty());
        for (auto& s : module.S)  // ПриЗакрытии
            if (s.Object) s.Object->CallProc(L"ЗакрытьПорт");
        Host.Options().Delivery = TEventDelivery::DuringCall;
    }
}
