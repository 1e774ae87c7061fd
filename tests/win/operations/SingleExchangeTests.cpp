// The seven single exchanges: each ends with exactly one event of its name, "0" with the record
// in place byte for byte as the scale holds it, or "-1" when the line fails; starts from inside
// the event are refused; a failing host leaves the component idle; a label-format read recomputes
// the line count before its event; the remembered host window comes to the front at the end.
#include <functional>
#include <random>
#include "OperationHarness.h"

namespace {

struct TSingleRow {
    const char* Label;
    std::wstring Method;
    std::wstring Event;
    int Command;
    std::function<void()> Prepare;  // before the start: what the scale or the component holds
    std::function<void()> Check;    // after "0": the record on the other side
};

TBytes RandomBytes(std::mt19937& random, size_t n) {
    TBytes b(n);
    for (uint8_t& x : b)
        x = uint8_t(random());
    return b;
}

// Label parameters with random numbers and texts of letters (Latin and Cyrillic in code page 866,
// which every text conversion keeps) with zero bytes inside, whose tails only a byte copy keeps.
TBytes RandomParams(std::mt19937& random) {
    TBytes b = RandomBytes(random, 106);
    const std::string letters =
        "Az09 .-"
        "\x80\x8F\x90\x9F\xA0\xAF\xE0\xEF";
    for (size_t i = 6; i < b.size(); ++i) {
        const uint8_t r = uint8_t(random() % 40);
        b[i] = r == 0 ? 0 : r < 20 ? uint8_t(letters[r % letters.size()]) : uint8_t(0x80 + random() % 48);
    }
    return b;
}

uint16_t KeyValue(int k) { return uint16_t(k * 1031 + 7); }

TBytes Concat(std::initializer_list<TBytes> parts) {
    TBytes all;
    for (const TBytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

}  // namespace

class SingleExchangeTest : public OperationTest {
protected:
    std::vector<TSingleRow> Rows();
    std::mt19937 Random{20240501};
    TBytes Keys = RandomBytes(Random, 126);
    TBytes Params = RandomParams(Random);
};

std::vector<TSingleRow> SingleExchangeTest::Rows() {
    return {
        {"get keys", L"ПолучитьПараметрыКлавиатуры", L"GetKeysEnd", 8, [this] { Scale().SetKeyTable(Keys); },
         [this] {
             for (int k = 1; k <= 63; ++k)
                 EXPECT_EQ(Call(L"ПолучитьНомерНаКлавише", {VInt(k)}),
                           Keys[size_t(2 * k - 2)] | (Keys[size_t(2 * k - 1)] << 8))
                     << "key " << k;
         }},
        {"set keys", L"УстановитьПараметрыКлавиатуры", L"SetKeysEnd", 7,
         [this] {
             for (int k = 1; k <= 63; ++k)
                 EXPECT_EQ(C->CallProc(L"УстановитьНомерНаКлавише", {VInt(k), VInt(KeyValue(k))}), S_OK);
         },
         [] {
             TBytes expected;
             for (int k = 1; k <= 63; ++k) {
                 expected.push_back(uint8_t(KeyValue(k)));
                 expected.push_back(uint8_t(KeyValue(k) >> 8));
             }
             EXPECT_EQ(Scale().KeyTable(), expected);
         }},
        {"get format", L"ПолучитьФорматЭтикетки", L"GetLabelFormatEnd", 2,
         [] {
             Scale().SetLabelFormat({2, 70});
         },
         [this] { EXPECT_EQ(Text(L"ФорматЭтикетки"), L"C70"); }},
        {"set format", L"УстановитьФорматЭтикетки", L"SetLabelFormatEnd", 1,
         [this] { Set(L"ФорматЭтикетки", VText(L"A9")); },
         [] {
             EXPECT_EQ(Scale().LabelFormat(), TBytes({0, 90}));
         }},
        {"get params", L"ПолучитьПараметрыЭтикетки", L"GetLabelParamsEnd", 11,
         [this] { Scale().SetLabelParams(Params); },
         [this] {
             const wchar_t* const numbers[] = {L"НомерОтдела",  L"НомерОтделаШтучного", L"ТипШтриховогоКода",
                                               L"ПечататьДату", L"ПечататьЦену",        L"ПечататьЗнакСертификации"};
             for (int i = 0; i < 6; ++i)
                 EXPECT_EQ(Int(numbers[i]), Params[size_t(i)]) << Narrow(numbers[i]);
             EXPECT_EQ(Text(L"ТекстПодЗнаком"), FromOem(Params, 6, 4));
             EXPECT_EQ(Text(L"Рекламная1"), FromOem(Params, 10, 24));
             EXPECT_EQ(Text(L"НаименованиеПустогоТовара2"), FromOem(Params, 82, 24));
             // Every byte, also those after a zero inside a text: sent back from the same record.
             Scale().SetLabelParams(TBytes(106, 0));
             EXPECT_EQ(Run(L"УстановитьПараметрыЭтикетки", L"SetLabelParamsEnd"), L"0");
             EXPECT_EQ(Scale().LabelParams(), Params);
         }},
        {"set params", L"УстановитьПараметрыЭтикетки", L"SetLabelParamsEnd", 10,
         [this] {
             Set(L"НомерОтдела", VInt(3));
             Set(L"НомерОтделаШтучного", VInt(4 + 256));  // low 8 bits
             Set(L"ТипШтриховогоКода", VInt(5));
             Set(L"ПечататьДату", VInt(1));
             Set(L"ПечататьЦену", VInt(0));
             Set(L"ПечататьЗнакСертификации", VInt(255));
             Set(L"ТекстПодЗнаком", VText(L"РСТ"));
             Set(L"Рекламная1", VText(L"Магазин Ромашка"));
             Set(L"Рекламная2", VText(L"Thank you"));
             Set(L"НаименованиеПустогоТовара1", VText(L"Пусто"));
             Set(L"НаименованиеПустогоТовара2", VText(L"empty"));
         },
         [] {
             EXPECT_EQ(Scale().LabelParams(), Concat({{3, 4, 5, 1, 0, 255},
                                                      OemField(L"РСТ", 4),
                                                      OemField(L"Магазин Ромашка", 24),
                                                      OemField(L"Thank you", 24),
                                                      OemField(L"Пусто", 24),
                                                      OemField(L"empty", 24)}));
         }},
        {"get weight", L"ПолучитьТекущийВес", L"GetCurrentWeightEnd", 9, [] { Scale().SetWeight(0xABCDEF); },
         [this] { EXPECT_EQ(Int(L"ТекущийВес"), 0xABCDEF); }},
    };
}

TEST_F(SingleExchangeTest, EachEndsWithOneEventOfItsName_ZeroAndTheRecordInPlace) {
    for (const TSingleRow& row : Rows()) {
        SCOPED_TRACE(row.Label);
        Host.ClearRecords();
        Scale().ClearExchangeLog();
        row.Prepare();
        EXPECT_EQ(Run(row.Method, row.Event), L"0");
        Host.Pump(100);
        ASSERT_EQ(Host.EventCalls().size(), 1u) << "exactly one event";
        EXPECT_EQ(Host.EventCalls()[0].Name, row.Event);
        const auto log = Scale().ExchangeLog();
        ASSERT_EQ(log.size(), 1u) << LogWords(log);
        EXPECT_EQ(log[0].Command, row.Command);
        EXPECT_TRUE(log[0].Ok()) << log[0].Result;
        row.Check();
        EXPECT_TRUE(Host.Errors().empty());
    }
}

TEST_F(SingleExchangeTest, EachEndsWithOneMinusOneEventOnAFault_AndEmptiesTheGoodsList) {
    const TFaultAction faults[] = {TFaultAction::Wrong(TFaultStep::End, 0x55),
                                   TFaultAction::Silence(TFaultStep::AddressAck)};
    for (const TFaultAction& fault : faults) {
        for (const TSingleRow& row : Rows()) {
            SCOPED_TRACE(std::string(row.Label) + ", " + fault.Words);
            Host.ClearRecords();
            ASSERT_EQ(WriteEntry(*C, Host, SampleEntry(7)), 1);
            row.Prepare();
            Scale().AddFault(fault);
            EXPECT_EQ(Run(row.Method, row.Event), L"-1");
            Host.Pump(100);
            ASSERT_EQ(Host.EventCalls().size(), 1u) << "exactly one event";
            EXPECT_EQ(Call(L"ВыбратьТовары"), 0) << "every failure empties the goods list";
            EXPECT_EQ(Int(L"НомерТовара"), 0) << "and clears the current goods fields";
            EXPECT_TRUE(Host.Errors().empty());
        }
    }
    EXPECT_EQ(Run(L"ПолучитьТекущийВес", L"GetCurrentWeightEnd"), L"0") << "the line works after the faults";
}

// A start from inside the host's ExternalEvent call finds the operation still pending, also after
// the handler closed the port (busy comes first, so no port report); once the call has returned
// the component is idle.
TEST_F(SingleExchangeTest, StartsFromInsideTheEvent_AreRefusedWithoutReport_OneAfterItIsAccepted) {
    struct TEnding {
        const char* Label;
        std::wstring Method, Event;
        std::vector<TVariant> Args;
        std::wstring Data;
    };
    const TEnding endings[] = {
        {"single exchange", L"ПолучитьТекущийВес", L"GetCurrentWeightEnd", {}, L"0"},
        {"receive", L"ПринятьТовары", L"ReceiveGoodsEnd", {VInt(1), VInt(2), VInt(1)}, L"2"},
    };
    const std::vector<std::pair<std::wstring, std::vector<TVariant>>> starts = {
        {L"ПолучитьПараметрыКлавиатуры", {}}, {L"УстановитьПараметрыКлавиатуры", {}},
        {L"ПолучитьФорматЭтикетки", {}},      {L"УстановитьФорматЭтикетки", {}},
        {L"ПолучитьПараметрыЭтикетки", {}},   {L"УстановитьПараметрыЭтикетки", {}},
        {L"ПолучитьТекущийВес", {}},          {L"ПринятьТовары", {VInt(1), VInt(1), VInt(1)}},
        {L"ОтправитьТовары", {VInt(1)}},
    };
    for (const TEnding& ending : endings) {
        SCOPED_TRACE(ending.Label);
        C.reset();  // one component on the port at a time
        C = NewComponent();
        Host.ClearRecords();
        ASSERT_EQ(WriteEntry(*C, Host, SampleEntry(9)), 1);  // so that a send passes its list test
        std::vector<LONG> inside, afterClose;
        bool duringCall = false;
        Host.Options().OnEvent = [&](const THostEvent& e) {
            duringCall = e.DuringCall;
            for (const auto& s : starts)
                inside.push_back(C->Call(s.first, s.second).Int());
            C->CallProc(L"ЗакрытьПорт");
            for (const auto& s : starts)
                afterClose.push_back(C->Call(s.first, s.second).Int());
        };
        EXPECT_EQ(Run(ending.Method, ending.Event, ending.Args), ending.Data);
        Host.Options().OnEvent = nullptr;
        EXPECT_TRUE(duringCall);
        EXPECT_EQ(inside, std::vector<LONG>(starts.size(), 0));
        EXPECT_EQ(afterClose, std::vector<LONG>(starts.size(), 0));
        EXPECT_TRUE(Host.Errors().empty()) << "busy is tested before the port: " << Narrow(ErrorTexts()[0]);
        Host.Pump(100);
        EXPECT_EQ(Host.EventCalls().size(), 1u);
        // The handler's close released the device at once; the exchange thread ended after it.
        EXPECT_EQ(Scale().SlaveOpeners(), 0);
        EXPECT_EQ(C->Call(L"ОткрытьПорт", {VInt(ScaleCom)}).Int(), 1) << "at the first try";
        EXPECT_EQ(Run(L"ПолучитьТекущийВес", L"GetCurrentWeightEnd"), L"0");
    }
}

// The host's ExternalEvent fails: the event is lost, but the component is idle at once and the
// exchange thread goes on.
TEST_F(SingleExchangeTest, AFailingHostEvent_LeavesTheComponentIdle) {
    struct TRow {
        const char* Label;
        std::wstring Method, Event;
        std::vector<TVariant> Args;
        std::wstring Data;
    };
    const TRow rows[] = {
        {"single exchange", L"ПолучитьТекущийВес", L"GetCurrentWeightEnd", {}, L"0"},
        {"receive", L"ПринятьТовары", L"ReceiveGoodsEnd", {VInt(1), VInt(3), VInt(1)}, L"3"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Label);
        Host.ClearRecords();
        Host.Options().ExternalEventAnswer = E_FAIL;
        for (size_t round = 1; round <= 2; ++round) {
            ASSERT_EQ(Call(row.Method, row.Args), 1) << "round " << round;
            ASSERT_TRUE(Host.WaitUntil([&] { return Host.EventCalls().size() == round; }, 5000));
            EXPECT_EQ(Host.EventCalls().back().Name, row.Event);
            EXPECT_EQ(Host.EventCalls().back().Data, row.Data);
            EXPECT_EQ(Host.EventCalls().back().Answer, E_FAIL);
        }
        EXPECT_TRUE(Host.Events().empty()) << "a failing host delivers nothing";
        Host.Options().ExternalEventAnswer = S_OK;
        EXPECT_EQ(Run(row.Method, row.Event, row.Args), row.Data);
    }
}

// Observed from inside the event handler through a write of Информация, which keeps as many
// lines as the label format allows at that moment.
TEST_F(SingleExchangeTest, ALabelFormatRead_RecomputesTheLineCountBeforeItsEvent) {
    struct TRow {
        const char* Label;
        std::wstring ComponentFormat;
        TBytes ScaleFormat;
        std::wstring Method, Event;
        bool Fault;
        std::wstring Data;
        size_t KeptInEvent;
        std::wstring FormatAfter;
        TBytes ScaleAfter;
    };
    const TRow rows[] = {
        {"read B60 over D0",
         L"D0",
         {1, 60},
         L"ПолучитьФорматЭтикетки",
         L"GetLabelFormatEnd",
         false,
         L"0",
         6,
         L"B60",
         {1, 60}},
        {"read D0 over C90",
         L"C9",
         {3, 0},
         L"ПолучитьФорматЭтикетки",
         L"GetLabelFormatEnd",
         false,
         L"0",
         0,
         L"D0",
         {3, 0}},
        {"write keeps the setter's count",
         L"B4",
         {3, 0},
         L"УстановитьФорматЭтикетки",
         L"SetLabelFormatEnd",
         false,
         L"0",
         2,
         L"B40",
         {1, 40}},
        // The bytes arrived before the bad end byte and stay in the record; only success recomputes.
        {"failed read recomputes nothing",
         L"B4",
         {2, 90},
         L"ПолучитьФорматЭтикетки",
         L"GetLabelFormatEnd",
         true,
         L"-1",
         2,
         L"C90",
         {2, 90}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Label);
        Host.ClearRecords();
        Set(L"ФорматЭтикетки", VText(row.ComponentFormat));
        Scale().SetLabelFormat(row.ScaleFormat);
        if (row.Fault) Scale().AddFault(TFaultAction::Wrong(TFaultStep::End, 0x33));
        size_t kept = size_t(-1);
        Host.Options().OnEvent = [&](const THostEvent& e) {
            if (e.Name == row.Event) kept = KeptLineCount();
        };
        EXPECT_EQ(Run(row.Method, row.Event), row.Data);
        Host.Options().OnEvent = nullptr;
        EXPECT_EQ(kept, row.KeptInEvent);
        EXPECT_EQ(Text(L"ФорматЭтикетки"), row.FormatAfter);
        EXPECT_EQ(Scale().LabelFormat(), row.ScaleAfter);
    }
}

namespace {

// A top-level window of this thread with a focusable grandchild, as a host form holds its fields.
struct TWindowTree {
    HWND Top = nullptr, Middle = nullptr, Field = nullptr;
    explicit TWindowTree(const char* title) {
        Top = CreateWindowExA(0, "STATIC", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
        Middle = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 280, 150, Top, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        Field = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 5, 5, 200, 20, Middle, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    }
    ~TWindowTree() {
        if (Top) DestroyWindow(Top);
    }
};

}  // namespace

// At the start the component remembers the window two parents above the focus; at the end it
// brings that window to the front, before the event.
TEST_F(SingleExchangeTest, TheEnd_BringsTheFormThatHadTheFocusAtTheStartToTheFront) {
    TWindowTree form("form"), other("other");
    ASSERT_TRUE(form.Field && other.Field);
    SetForegroundWindow(form.Top);
    SetFocus(form.Field);
    Host.PumpPending();
    if (GetFocus() != form.Field || GetForegroundWindow() != form.Top) GTEST_SKIP() << "focus not observable here";

    Scale().SetInstant(false);  // the exchange lasts long enough to move the focus away meanwhile
    ASSERT_EQ(Call(L"ПолучитьПараметрыЭтикетки"), 1);
    Host.PumpPending();  // the host's loop handles the start's message with the focus on the form
    SetForegroundWindow(other.Top);
    SetFocus(other.Field);
    if (GetForegroundWindow() != other.Top) GTEST_SKIP() << "foreground changes not observable here";

    HWND frontInEvent = nullptr;
    Host.Options().OnEvent = [&](const THostEvent&) { frontInEvent = GetForegroundWindow(); };
    EXPECT_EQ(Await(L"GetLabelParamsEnd"), L"0");
    EXPECT_EQ(frontInEvent, form.Top);
    EXPECT_EQ(GetForegroundWindow(), form.Top);
}
