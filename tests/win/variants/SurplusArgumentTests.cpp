// All 17 methods with one argument more than they take, of every kind: the component reads only
// the parameters a method has, so the surplus never changes what the call does, even when it is
// a value no conversion could take.
#include "VariantsSupport.h"

namespace {

struct TMethodCall {
    const wchar_t* Method;
    std::vector<LONG> Args;  // exactly the parameters the method takes
};

const TMethodCall MethodCalls[] = {
    {L"ОткрытьПорт", {250}},
    {L"ЗакрытьПорт", {}},
    {L"ПринятьТовары", {1, 1, 1}},
    {L"ВыбратьТовары", {}},
    {L"ПолучитьТовар", {2}},
    {L"Очистить", {}},
    {L"ЗаписатьТовар", {}},
    {L"ОтправитьТовары", {1}},
    {L"ПолучитьПараметрыКлавиатуры", {}},
    {L"УстановитьПараметрыКлавиатуры", {}},
    {L"ПолучитьНомерНаКлавише", {5}},
    {L"УстановитьНомерНаКлавише", {5, 56}},
    {L"ПолучитьФорматЭтикетки", {}},
    {L"УстановитьФорматЭтикетки", {}},
    {L"ПолучитьПараметрыЭтикетки", {}},
    {L"УстановитьПараметрыЭтикетки", {}},
    {L"ПолучитьТекущийВес", {}},
};

// The same start for every call: three goods, the second one current, a port number, key 5.
void Prepare(const TComponent& c) {
    c.CallProc(L"ЗакрытьПорт");
    c.CallProc(L"Очистить");
    for (LONG number : {1, 2, 3}) {
        c.Set(L"НомерТовара", VInt(number));
        c.Set(L"КодТовара", VInt(number * 11));
        c.Call(L"ЗаписатьТовар");
    }
    c.Call(L"ПолучитьТовар", {VInt(2)});
    c.CallProc(L"ОткрытьПорт", {VInt(250)});
    c.CallProc(L"УстановитьНомерНаКлавише", {VInt(5), VInt(55)});
}

// Everything the calls could change. Reading the list moves the pass, so the properties first.
std::wstring State(const TComponent& c) {
    std::wstring text = PropertiesText(c) + L"key 5: " + std::to_wstring(KeyNumber(c, 5)) + L"\nlist:";
    if (c.Call(L"ВыбратьТовары").Int() == 1)
        while (c.Call(L"ПолучитьТовар", {VInt(0)}).Int() == 1)
            text += L" " + std::to_wstring(ReadInt(c, L"НомерТовара"));
    return text;
}

struct TResult {
    std::string Answer;
    std::wstring Value;
    std::vector<std::wstring> Errors;
    std::wstring State;
};

}  // namespace

class SurplusArgumentTest : public VariantsTest {
protected:
    TResult Run(const TComponent& c, long index, bool asFunction, const std::vector<const VARIANT*>& args) {
        Prepare(c);
        Host.ClearRecords();
        TVariant result = VInt(-777777);
        const HRESULT hr = asFunction ? RawCallAsFunc(c, index, &result, args) : RawCallAsProc(c, index, args);
        TResult r{HrText(hr), std::to_wstring(result.Type()) + L":" + VariantText(*result.Ptr()), ErrorTexts(), L""};
        r.State = State(c);
        c.CallProc(L"ЗакрытьПорт");
        return r;
    }
};

TEST_F(SurplusArgumentTest, EveryMethod_IgnoresAnArgumentBeyondItsParameters) {
    auto c = Create();
    ASSERT_TRUE(c);
    TValueTable table(Host);
    for (const TMethodCall& call : MethodCalls) {
        const long index = c->FindMethod(call.Method);
        ASSERT_GE(index, 0) << Narrow(call.Method);
        std::vector<TVariant> exact;
        for (LONG v : call.Args)
            exact.push_back(VInt(v));
        for (bool asFunction : {true, false}) {
            std::vector<const VARIANT*> args;
            for (const TVariant& v : exact)
                args.push_back(v.Ptr());
            const TResult plain = Run(*c, index, asFunction, args);
            for (const TValueRow& row : table.Rows()) {
                SCOPED_TRACE(Narrow(call.Method) + " + " + row.Label +
                             (asFunction ? " (CallAsFunc)" : " (CallAsProc)"));
                const std::vector<LONG> refs = table.OutsideReferences();
                std::vector<const VARIANT*> more = args;
                more.push_back(row.Value.Ptr());
                const TResult surplus = Run(*c, index, asFunction, more);
                EXPECT_EQ(surplus.Answer, plain.Answer);
                EXPECT_EQ(Narrow(surplus.Value), Narrow(plain.Value));
                EXPECT_EQ(surplus.Errors, plain.Errors);
                EXPECT_EQ(Narrow(surplus.State), Narrow(plain.State));
                EXPECT_EQ(table.OutsideReferences(), refs);
            }
        }
    }
}
