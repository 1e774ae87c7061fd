// Every kind of variant into every parameter of every method that takes one, through CallAsFunc
// and CallAsProc. A value that converts to an integer runs the method with that integer (seen
// through an effect that needs no scale: the key table, the goods list, the port number, the
// closed port's report); one that does not convert runs nothing, reports nothing and answers a
// failure. Either way the host gets back every reference it lent.
#include <functional>
#include <ostream>
#include "VariantsSupport.h"

namespace {

constexpr LONG GoodsCount = 300;          // goods numbers 1..300 are in the list
constexpr LONG UntouchedValue = -777777;  // what CallAsFunc's out variant holds before the call
constexpr LONG ClosedPortNumber = 250;    // no device behind it

LONG KeyBase(LONG key) { return 1000 + key; }

// What a run with integer n must leave: the method's value, the slot's state, the reports.
struct TOutcome {
    LONG Value = 0;
    bool AnyValue = false;  // the value depends on the machine (a real device behind the port)
    std::wstring State;
    std::vector<std::wstring> Errors;
};

struct TSlot {
    const char* Name;
    const wchar_t* Method;
    int Param;
    std::vector<LONG> Others;  // every parameter as a plain integer; the one at Param is replaced
    std::function<void(const TComponent&)> Prepare;
    std::function<std::wstring(const TComponent&)> State;
    std::function<TOutcome(int32_t n, const std::wstring& before)> Ran;
    std::function<void(const TComponent&)> After;
};

std::wstring PortState(const TComponent& c) { return L"port " + std::to_wstring(ReadInt(c, L"НомерПорта")); }

// A transfer refused by the closed port leaves the list: its last entry is still there.
std::wstring ListState(const TComponent& c) {
    return L"last entry " + std::to_wstring(c.Call(L"ПолучитьТовар", {VInt(GoodsCount)}).Int());
}

std::wstring CurrentState(const TComponent& c) { return L"current " + std::to_wstring(ReadInt(c, L"НомерТовара")); }

std::wstring KeyTableWith(LONG key, LONG number) {
    std::wstring text;
    for (LONG k = 1; k <= KeyCount; ++k)
        text += std::to_wstring(k == key ? number : KeyBase(k)) + L",";
    return text;
}

bool ValidKey(int32_t n) { return uint8_t(n) >= 1 && uint8_t(n) <= KeyCount; }

void ResetKeys(const TComponent& c) {
    for (LONG k = 1; k <= KeyCount; ++k)
        c.CallProc(L"УстановитьНомерНаКлавише", {VInt(k), VInt(KeyBase(k))});
}

TOutcome PortRefused(const std::wstring& before) { return {0, false, before, {PortNotOpen}}; }

std::vector<TSlot> Slots() {
    return {
        {"OpenPort_PortNumber",
         L"ОткрытьПорт",
         0,
         {0},
         [](const TComponent& c) {
             c.CallProc(L"ОткрытьПорт", {VInt(ClosedPortNumber)});
             c.CallProc(L"ЗакрытьПорт");
         },
         PortState,
         [](int32_t n, const std::wstring&) {
             const int port = uint8_t(n);
             return TOutcome{0, ComDeviceExists(port), L"port " + std::to_wstring(port), {}};
         },
         [](const TComponent& c) { c.CallProc(L"ЗакрытьПорт"); }},
        {"ReceiveGoods_FirstNumber",
         L"ПринятьТовары",
         0,
         {0, 1, 1},
         nullptr,
         ListState,
         [](int32_t, const std::wstring& before) { return PortRefused(before); },
         nullptr},
        {"ReceiveGoods_Count",
         L"ПринятьТовары",
         1,
         {1, 0, 1},
         nullptr,
         ListState,
         [](int32_t n, const std::wstring& before) {
             // A count of no goods (low 16 bits 0) is refused before the port is looked at.
             return uint16_t(n) == 0 ? TOutcome{0, false, before, {}} : PortRefused(before);
         },
         nullptr},
        {"ReceiveGoods_RecordParts",
         L"ПринятьТовары",
         2,
         {1, 1, 0},
         nullptr,
         ListState,
         [](int32_t, const std::wstring& before) { return PortRefused(before); },
         nullptr},
        {"GetGoods_Number",
         L"ПолучитьТовар",
         0,
         {0},
         [](const TComponent& c) {
             c.Call(L"ВыбратьТовары");
             c.Set(L"НомерТовара", VInt(777));
         },
         CurrentState,
         [](int32_t n, const std::wstring&) {
             const LONG m = uint16_t(n);
             if (m == 0) return TOutcome{1, false, L"current 1", {}};  // the pass's first entry
             if (m <= GoodsCount) return TOutcome{1, false, L"current " + std::to_wstring(m), {}};
             return TOutcome{0, false, L"current 0", {}};  // not found: the current goods are emptied
         },
         nullptr},
        {"SendGoods_RecordParts",
         L"ОтправитьТовары",
         0,
         {0},
         nullptr,
         ListState,
         [](int32_t, const std::wstring& before) { return PortRefused(before); },
         nullptr},
        {"GetKeyNumber_Key",
         L"ПолучитьНомерНаКлавише",
         0,
         {0},
         nullptr,
         [](const TComponent&) { return std::wstring(); },
         [](int32_t n, const std::wstring&) {
             if (!ValidKey(n)) return TOutcome{0, false, L"", {BadKeyNumber}};
             return TOutcome{KeyBase(uint8_t(n)), false, L"", {}};
         },
         nullptr},
        {"SetKeyNumber_Key",
         L"УстановитьНомерНаКлавише",
         0,
         {0, 4242},
         ResetKeys,
         KeyTableText,
         [](int32_t n, const std::wstring& before) {
             if (!ValidKey(n)) return TOutcome{0, false, before, {BadKeyNumber}};
             return TOutcome{0, false, KeyTableWith(uint8_t(n), 4242), {}};
         },
         nullptr},
        {"SetKeyNumber_GoodsNumber",
         L"УстановитьНомерНаКлавише",
         1,
         {7, 0},
         [](const TComponent& c) {
             c.CallProc(L"УстановитьНомерНаКлавише", {VInt(7), VInt(KeyBase(7))});
         },
         [](const TComponent& c) { return L"key 7: " + std::to_wstring(KeyNumber(c, 7)); },
         [](int32_t n, const std::wstring&) {
             return TOutcome{0, false, L"key 7: " + std::to_wstring(uint16_t(n)), {}};
         },
         nullptr},
    };
}

// The slot's name in test output instead of its bytes.
void PrintTo(const TSlot& slot, std::ostream* out) { *out << slot.Name; }

std::string Joined(const std::vector<std::wstring>& texts) {
    std::string joined;
    for (const std::wstring& t : texts)
        joined += "[" + Narrow(t) + "]";
    return joined;
}

}  // namespace

class ParameterTableTest : public VariantsTest, public testing::WithParamInterface<TSlot> {};

TEST_P(ParameterTableTest, EveryVariant_RunsWithItsIntegerOrRunsNothingAndFails) {
    const TSlot& slot = GetParam();
    auto c = Create();
    ASSERT_TRUE(c);
    for (LONG number = 1; number <= GoodsCount; ++number) {
        ASSERT_EQ(c->Set(L"НомерТовара", VInt(number)), S_OK);
        ASSERT_EQ(c->Call(L"ЗаписатьТовар").Int(), 1);
    }
    ResetKeys(*c);
    const long index = c->FindMethod(slot.Method);
    ASSERT_GE(index, 0);
    BOOL hasValue = FALSE;
    ASSERT_EQ(c->Ext()->HasRetVal(index, &hasValue), S_OK);

    TValueTable table(Host);
    int ran = 0, refused = 0;
    for (const TValueRow& row : table.Rows()) {
        const TConversion expected = ExpectedConversion(*row.Value.Ptr());
        for (bool asFunction : {true, false}) {
            SCOPED_TRACE(row.Label + (asFunction ? " through CallAsFunc" : " through CallAsProc"));
            if (slot.Prepare) slot.Prepare(*c);
            Host.ClearRecords();
            const std::wstring before = slot.State(*c);
            const std::vector<LONG> refs = table.OutsideReferences();
            const LONG hostRefs = Host.OutsideReferences();
            const std::wstring targets = table.TargetsText();

            std::vector<TVariant> others;
            for (LONG v : slot.Others)
                others.push_back(VInt(v));
            std::vector<const VARIANT*> args;
            for (size_t i = 0; i < others.size(); ++i)
                args.push_back(int(i) == slot.Param ? row.Value.Ptr() : others[i].Ptr());
            TVariant result = VInt(UntouchedValue);
            const HRESULT hr = asFunction ? RawCallAsFunc(*c, index, &result, args) : RawCallAsProc(*c, index, args);

            const std::wstring after = slot.State(*c);
            const std::vector<std::wstring> errors = ErrorTexts();
            EXPECT_EQ(table.OutsideReferences(), refs) << "the component kept or dropped a reference it was lent";
            EXPECT_EQ(Host.OutsideReferences(), hostRefs);
            EXPECT_EQ(Narrow(table.TargetsText()), Narrow(targets)) << "something was written through a reference";

            const bool untouched = result.Type() == VT_I4 && result.Ptr()->lVal == UntouchedValue;
            if (asFunction && !hasValue) {
                EXPECT_EQ(hr, S_FALSE) << HrText(hr);
                EXPECT_TRUE(untouched);
                EXPECT_EQ(Narrow(after), Narrow(before));
                EXPECT_EQ(Joined(errors), "");
            } else if (!expected.Converts()) {
                if (expected.AnyFailure) {
                    EXPECT_TRUE(FAILED(hr)) << HrText(hr);
                } else {
                    EXPECT_EQ(HrText(hr), HrText(expected.Hr));
                }
                EXPECT_EQ(Narrow(after), Narrow(before)) << "the method ran";
                EXPECT_EQ(Joined(errors), "");
                if (asFunction) {
                    EXPECT_TRUE(untouched) << "the out variant was touched";
                }
                ++refused;
            } else {
                EXPECT_EQ(HrText(hr), HrText(S_OK)) << "as the integer " << expected.Value;
                const TOutcome outcome = slot.Ran(expected.Value, before);
                EXPECT_EQ(Narrow(after), Narrow(outcome.State)) << "as the integer " << expected.Value;
                EXPECT_EQ(Joined(errors), Joined(outcome.Errors)) << "as the integer " << expected.Value;
                if (asFunction) {
                    EXPECT_EQ(result.Type(), VT_I4);
                    if (!outcome.AnyValue) {
                        EXPECT_EQ(result.Ptr()->lVal, outcome.Value) << "as the integer " << expected.Value;
                    }
                }
                ++ran;
            }
            if (slot.After) slot.After(*c);
        }
    }
    // Every row ran once per form; the table holds plenty of both kinds.
    const int forms = hasValue ? 2 : 1;
    EXPECT_EQ(ran + refused, forms * int(table.Rows().size()));
    EXPECT_GE(ran, forms * 60);
    EXPECT_GE(refused, forms * 35);
}

INSTANTIATE_TEST_SUITE_P(EveryParameter, ParameterTableTest, testing::ValuesIn(Slots()),
                         [](const testing::TestParamInfo<TSlot>& info) { return std::string(info.param.Name); });
