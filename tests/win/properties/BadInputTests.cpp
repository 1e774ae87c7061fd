// Every kind of variant a host could hand over, into every property: the write answers, nothing
// crashes, no other property changes, and a value no conversion can take leaves the property
// as it was without a report.
#include "PropertySupport.h"
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>

namespace {

// What a kind of value may do to the property it is written to.
enum class TEffect {
    // Информация is the exception: it keeps its lines as well, but the first test expects it to
    // report that a value list is needed.
    Refused,  // cannot be converted: the property keeps its value, nothing is reported
    Any,      // converts to something; the property may change
    List,     // a working value list: only Информация takes it
};

// Storage that by-reference values point at, and what the built values own.
struct TStore {
    LONG Long = 4321;
    // A by-reference VARIANT does not own the string it points at, so VariantClear leaves it alone
    // and the destructor has to free it. Null is accepted there.
    BSTR Text = nullptr;
    VARIANT Inner;
    // Holds just a reference to Long and so owns nothing, which is why the destructor does not
    // clear it.
    VARIANT InnerRef;
    IDispatch* Object = nullptr;
    SAFEARRAY* Array = nullptr;
    TStore() {
        // The destructor clears Inner even when the chosen kind never touched it. Without this
        // start as VT_EMPTY, VariantClear would act on a random type and pointer.
        VariantInit(&Inner);
        VariantInit(&InnerRef);
    }
    ~TStore() {
        SysFreeString(Text);
        VariantClear(&Inner);
        if (Array) SafeArrayDestroy(Array);
    }
};

// A recipe instead of a finished VARIANT, because each write needs a value of its own: some kinds
// point into a TStore or at objects made for that one write.
struct TKind {
    const char* Label;
    TEffect Effect;
    // Expects a VARIANT already passed through VariantInit. An object reference that v itself owns
    // is counted by the builder, because the test's VariantClear releases it; what a by-reference
    // v points at is not released that way.
    std::function<void(VARIANT&, TStore&, THost&, TComponent&)> Build;
};

void Set(VARIANT& v, VARTYPE type) { v.vt = type; }

// The table both tests run through. Effect is the expectation for a writable property other than
// Информация. Any makes no claim about the new value, so a kind belongs there even if some
// properties turn it down, as a number does with a text that is none.
std::vector<TKind> Kinds() {
    // Captured by value, since the lambdas live on in the returned vector after these locals are
    // gone.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    using E = TEffect;
    return {
        {"empty", E::Any, [](VARIANT& v, TStore&, THost&, TComponent&) { Set(v, VT_EMPTY); }},
        {"null", E::Refused, [](VARIANT& v, TStore&, THost&, TComponent&) { Set(v, VT_NULL); }},
        {"boolean", E::Any,
         [](VARIANT& v, TStore&, THost&, TComponent&) {
             Set(v, VT_BOOL);
             v.boolVal = VARIANT_TRUE;
         }},
        {"I1", E::Any,
         [](VARIANT& v, TStore&, THost&, TComponent&) {
             Set(v, VT_I1);
             v.cVal = -3;
         }},
        {"UI1", E::Any,
         [](VARIANT& v, TStore&, THost&, TComponent&) {
             Set(v, VT_UI1);
             v.bVal = 200;
         }},
        {"I2", E::Any,
         [](VARIANT& v, TStore&, THost&, TComponent&) {
             Set(v, VT_I2);
             v.iVal = -300;
         }},
        {"UI2", E::Any,
         [](VARIANT& v, TStore&, THost&, TComponent&) {
             Set(v, VT_UI2);
             v.uiVal = 60000;
         }},
        {"I4", E::Any,
         [](VARIANT& v, TStore&, THost&, TComponent&) {
             Set(v, VT_I4);
             v.lVal = 123456;
         }},
        {"UI4", E::Any,
         [](VARIANT& v, TStore&, THost&, TComponent&) {
             Set(v, VT_UI4);
             v.ulVal = 0xFFFFFFF0u;
         }},
        {"INT", E::Any,
         [](VARIANT& v, TStore&, THost&, TComponent&) {
             Set(v, VT_INT);
             v.intVal = 7;
         }},
        {"UINT", E::Any,
         [](VARIANT& v, TStore&, THost&, TComponent&) {
             Set(v, VT_UINT);
             v.uintVal = 8;
         }},
        {"I8", E::Any,
         [](VARIANT& v, TStore&, THost&, TComponent&) {
             Set(v, VT_I8);
             // Does not fit 32 bits, and its low half alone is 9, so a cut value looks like an
             // ordinary small number.
             v.llVal = (1LL << 40) + 9;
         }},
        {"UI8", E::Any,
         [](VARIANT& v, TStore&, THost&, TComponent&) {
             Set(v, VT_UI8);
             v.ullVal = (1ULL << 63) + 10;
         }},
        {"R4", E::Any,
         [](VARIANT& v, TStore&, THost&, TComponent&) {
             Set(v, VT_R4);
             v.fltVal = 2.5f;
         }},
        {"R8", E::Any,
         [](VARIANT& v, TStore&, THost&, TComponent&) {
             Set(v, VT_R8);
             v.dblVal = 12.75;
         }},
        {"R8 huge", E::Any,
         [](VARIANT& v, TStore&, THost&, TComponent&) {
             Set(v, VT_R8);
             // Finite, so unlike NaN and infinity it counts as convertible, although it exceeds
             // every integer type.
             v.dblVal = 1e300;
         }},
        {"R8 NaN", E::Refused,
         [nan](VARIANT& v, TStore&, THost&, TComponent&) {
             Set(v, VT_R8);
             v.dblVal = nan;
         }},
        {"R8 infinity", E::Refused,
         [inf](VARIANT& v, TStore&, THost&, TComponent&) {
             Set(v, VT_R8);
             v.dblVal = -inf;
         }},
        {"R4 NaN", E::Refused,
         [nan](VARIANT& v, TStore&, THost&, TComponent&) {
             Set(v, VT_R4);
             v.fltVal = float(nan);
         }},
        {"currency", E::Any,
         [](VARIANT& v, TStore&, THost&, TComponent&) {
             Set(v, VT_CY);
             // Currency is an integer scaled by 10000, so this is 12.3456.
             v.cyVal.int64 = 123456;
         }},
        {"date", E::Any,
         [](VARIANT& v, TStore&, THost&, TComponent&) {
             Set(v, VT_DATE);
             v.date = 39156.0;
         }},
        {"date NaN", E::Refused,
         [nan](VARIANT& v, TStore&, THost&, TComponent&) {
             Set(v, VT_DATE);
             v.date = nan;
         }},
        {"decimal", E::Any,
         [](VARIANT& v, TStore&, THost&, TComponent&) {
             // A DECIMAL overlays the whole VARIANT, including the bytes where the type tag lives.
             // The tag therefore has to be written after the number.
             VarDecFromR8(1.5, &v.decVal);
             v.vt = VT_DECIMAL;
         }},
        {"error", E::Any,
         [](VARIANT& v, TStore&, THost&, TComponent&) {
             Set(v, VT_ERROR);
             v.scode = DISP_E_PARAMNOTFOUND;
         }},
        {"text not a number", E::Any,
         [](VARIANT& v, TStore&, THost&, TComponent&) {
             Set(v, VT_BSTR);
             v.bstrVal = SysAllocString(L"не число");
         }},
        {"text of 100000", E::Any,
         [](VARIANT& v, TStore&, THost&, TComponent&) {
             Set(v, VT_BSTR);
             v.bstrVal = SysAllocString(std::wstring(100000, L'Я').c_str());
         }},
        {"text with a zero", E::Any,
         [](VARIANT& v, TStore&, THost&, TComponent&) {
             Set(v, VT_BSTR);
             // The explicit length keeps all five characters; SysAllocString would stop at the
             // zero and give AB.
             v.bstrVal = SysAllocStringLen(L"AB\0CD", 5);
         }},
        {"text empty", E::Any,
         [](VARIANT& v, TStore&, THost&, TComponent&) {
             Set(v, VT_BSTR);
             v.bstrVal = SysAllocString(L"");
         }},
        {"text null", E::Any,
         [](VARIANT& v, TStore&, THost&, TComponent&) {
             Set(v, VT_BSTR);
             // By convention a null BSTR means an empty string, so this is a legal value whose
             // pointer must not be followed.
             v.bstrVal = nullptr;
         }},
        {"text of a decimal", E::Any,
         [](VARIANT& v, TStore&, THost&, TComponent&) {
             Set(v, VT_BSTR);
             v.bstrVal = SysAllocString(L"12,5");
         }},
        {"object no list", E::Refused,
         [](VARIANT& v, TStore&, THost&, TComponent& c) {
             Set(v, VT_DISPATCH);
             // Being an object is not enough for Информация: this one is no value list. The added
             // reference is the one VariantClear gives back.
             v.pdispVal = c.Connection().AsDispatch();
             v.pdispVal->AddRef();
         }},
        {"object null", E::Refused,
         [](VARIANT& v, TStore&, THost&, TComponent&) {
             Set(v, VT_DISPATCH);
             v.pdispVal = nullptr;
         }},
        {"unknown", E::Refused,
         [](VARIANT& v, TStore&, THost&, TComponent& c) {
             Set(v, VT_UNKNOWN);
             v.punkVal = c.Connection().AsDispatch();
             v.punkVal->AddRef();
         }},
        {"list failing", E::Refused,
         [](VARIANT& v, TStore&, THost& h, TComponent&) {
             Set(v, VT_DISPATCH);
             v.pdispVal = &h.NewValueList(true);
             v.pdispVal->AddRef();
         }},
        {"list", E::List,
         [](VARIANT& v, TStore&, THost& h, TComponent&) {
             THostValueList& list = h.NewValueList();
             list.Add(*VText(L"из списка").Ptr());
             Set(v, VT_DISPATCH);
             v.pdispVal = &list;
             v.pdispVal->AddRef();
         }},
        {"by-ref I4", E::Any,
         [](VARIANT& v, TStore& s, THost&, TComponent&) {
             Set(v, VT_BYREF | VT_I4);
             v.plVal = &s.Long;
         }},
        {"by-ref text", E::Any,
         [](VARIANT& v, TStore& s, THost&, TComponent&) {
             s.Text = SysAllocString(L"по ссылке");
             Set(v, VT_BYREF | VT_BSTR);
             v.pbstrVal = &s.Text;
         }},
        {"by-ref variant", E::Any,
         [](VARIANT& v, TStore& s, THost&, TComponent&) {
             s.Inner.vt = VT_I4;
             s.Inner.lVal = 77;
             Set(v, VT_BYREF | VT_VARIANT);
             v.pvarVal = &s.Inner;
         }},
        {"by-ref variant to a by-ref", E::Refused,
         [](VARIANT& v, TStore& s, THost&, TComponent&) {
             s.InnerRef.vt = VT_BYREF | VT_I4;
             // Reaching 4321 would take two steps. A by-reference VARIANT may lead to a value but
             // not to another reference, so this is refused although the target exists.
             s.InnerRef.plVal = &s.Long;
             Set(v, VT_BYREF | VT_VARIANT);
             v.pvarVal = &s.InnerRef;
         }},
        {"by-ref variant to a list", E::List,
         [](VARIANT& v, TStore& s, THost& h, TComponent&) {
             THostValueList& list = h.NewValueList();
             list.Add(*VText(L"список по ссылке").Ptr());
             s.Inner.vt = VT_DISPATCH;
             s.Inner.pdispVal = &list;
             // Inner now counts as an owner; VariantClear in the store's destructor gives this
             // reference back.
             list.AddRef();
             Set(v, VT_BYREF | VT_VARIANT);
             v.pvarVal = &s.Inner;
         }},
        {"by-ref variant to an array", E::Refused,
         [](VARIANT& v, TStore& s, THost&, TComponent&) {
             s.Inner.vt = VT_ARRAY | VT_I4;
             s.Inner.parray = SafeArrayCreateVector(VT_I4, 0, 2);
             Set(v, VT_BYREF | VT_VARIANT);
             v.pvarVal = &s.Inner;
         }},
        {"by-ref I4 to nothing", E::Refused,
         [](VARIANT& v, TStore&, THost&, TComponent&) {
             Set(v, VT_BYREF | VT_I4);
             v.plVal = nullptr;
         }},
        {"by-ref variant to nothing", E::Refused,
         [](VARIANT& v, TStore&, THost&, TComponent&) {
             Set(v, VT_BYREF | VT_VARIANT);
             v.pvarVal = nullptr;
         }},
        {"by-ref list", E::List,
         [](VARIANT& v, TStore& s, THost& h, TComponent&) {
             THostValueList& list = h.NewValueList();
             list.Add(*VText(L"по ссылке из списка").Ptr());
             // No AddRef here: clearing a by-reference VARIANT does not release the object, so an
             // added reference would never be given back.
             s.Object = &list;
             Set(v, VT_BYREF | VT_DISPATCH);
             v.ppdispVal = &s.Object;
         }},
        {"array", E::Refused,
         [](VARIANT& v, TStore& s, THost&, TComponent&) {
             s.Array = SafeArrayCreateVector(VT_I4, 0, 3);
             Set(v, VT_ARRAY | VT_I4);
             v.parray = s.Array;
         }},
        {"record", E::Refused,
         [](VARIANT& v, TStore&, THost&, TComponent&) {
             Set(v, VT_RECORD);
             v.pvRecord = nullptr;
             v.pRecInfo = nullptr;
         }},
        {"no such type", E::Refused,
         [](VARIANT& v, TStore&, THost&, TComponent&) {
             Set(v, VARTYPE(0x0777));
             v.llVal = 5;
         }},
    };
}

// The properties both tests write, and the keys of the snapshot. A name left out is neither
// written to nor watched for unwanted changes.
const wchar_t* const Names[] = {
    L"НомерПорта",
    L"НомерВесов",
    L"НомерТовара",
    L"ВидТовара",
    L"ГрупповойКод",
    L"КодТовара",
    L"ЦенаТовара",
    L"МассаТары",
    L"СрокГодности",
    L"Наименование1",
    L"Наименование2",
    L"ОтображатьИконку",
    L"ФорматЭтикетки",
    L"НомерОтдела",
    L"НомерОтделаШтучного",
    L"ТипШтриховогоКода",
    L"ПечататьДату",
    L"ПечататьЦену",
    L"ПечататьЗнакСертификации",
    L"ТекстПодЗнаком",
    L"Рекламная1",
    L"Рекламная2",
    L"НаименованиеПустогоТовара1",
    L"НаименованиеПустогоТовара2",
    L"Информация",
    L"ИтоговыйВес",
    L"ТекущийВес",
    L"Подсказка",
    L"ИсточникСобытий",
};

bool ReadOnly(const std::wstring& name) {
    return name == L"НомерПорта" || name == L"ИтоговыйВес" || name == L"ТекущийВес";
}

// Distinct values in every property, so that a change anywhere shows.
void Baseline(THost& host, TComponent& c) {
    // Read-only properties are absent. Every value must be one the component accepts, such as a
    // goods number up to 999; a refused one would leave the previous kind's value standing.
    const std::pair<const wchar_t*, TVariant> values[] = {
        {L"НомерВесов", VInt(12)},
        {L"НомерТовара", VInt(34)},
        {L"ВидТовара", VInt(56)},
        {L"ГрупповойКод", VInt(78)},
        {L"КодТовара", VInt(9012345)},
        {L"ЦенаТовара", VDouble(12.34)},
        {L"МассаТары", VInt(500)},
        {L"СрокГодности", VText(L"15.03.2007")},
        {L"Наименование1", VText(L"Имя один")},
        {L"Наименование2", VText(L"Имя два")},
        {L"ОтображатьИконку", VInt(1)},
        {L"ФорматЭтикетки", VText(L"B5")},
        {L"НомерОтдела", VInt(1)},
        {L"НомерОтделаШтучного", VInt(2)},
        {L"ТипШтриховогоКода", VInt(3)},
        {L"ПечататьДату", VInt(4)},
        {L"ПечататьЦену", VInt(5)},
        {L"ПечататьЗнакСертификации", VInt(6)},
        {L"ТекстПодЗнаком", VText(L"РСТ")},
        {L"Рекламная1", VText(L"Реклама 1")},
        {L"Рекламная2", VText(L"Реклама 2")},
        {L"НаименованиеПустогоТовара1", VText(L"Пусто 1")},
        {L"НаименованиеПустогоТовара2", VText(L"Пусто 2")},
        {L"Подсказка", VText(L"Подсказка")},
        {L"ИсточникСобытий", VText(L"Весы 1")},
    };
    for (const auto& [name, value] : values)
        SetOk(c, name, value);
    // Last, because the label format decides how many information lines are kept: B5 keeps four,
    // which these four fill. Written earlier, they would meet the count of the previous format.
    EXPECT_EQ(SetInfo(host, c, {L"и1", L"и2", L"и3", L"и4"}), S_OK);
}

std::map<std::wstring, std::wstring> Snapshot(THost& host, const TComponent& c) {
    std::map<std::wstring, std::wstring> values;
    for (const wchar_t* name : Names) {
        if (std::wstring(name) == L"Информация") {
            std::wstring joined;
            // The bar after each line tells an empty list, which gives an empty string, from a
            // list with one empty line, which gives a single bar.
            for (const std::wstring& line : InfoOf(host, c).value_or(std::vector<std::wstring>{L"(no list)"}))
                joined += line + L"|";
            values[name] = joined;
        } else {
            TCallResult r = c.Get(name);
            // Result code and type are part of the string, so a read that starts failing, or a
            // number that turns into text of the same digits, counts as a change.
            values[name] = std::to_wstring(r.Hr) + L":" + std::to_wstring(r.Type()) + L":" + r.Text();
        }
    }
    return values;
}

// The texts a write may report in the first test, compared exactly, leading blanks included. The
// order matters too: entry 2 is expected when Информация refuses a value.
const std::vector<std::wstring> Catalogue = {
    L" Недопустимый номер товара.",
    L"Неверный формат этикетки",
    L"В это свойство необходимо передавать список значений",
    L" Недопустимый источник событий.",
};

}  // namespace

class BadInputTest : public PropertyTest {};

// One component per property serves all kinds in turn, so its state is set again and recorded
// before each write. Afterwards the result code, the reports and a second snapshot are compared
// with what the kind and the property together call for.
TEST_F(BadInputTest, EveryVariantKindIntoEveryProperty_AnswersAndChangesAtMostThatProperty) {
    const std::vector<TKind> kinds = Kinds();
    int refusedChecked = 0;
    for (const wchar_t* name : Names) {
        auto c = Create();
        ASSERT_TRUE(c);
        const long index = c->FindProp(name);
        ASSERT_GE(index, 0) << Narrow(name);
        for (const TKind& kind : kinds) {
            SCOPED_TRACE(Narrow(name) + " <- " + kind.Label);
            // Undoes whatever the previous kind changed. The records are cleared after the
            // snapshot, so reports found later come from the write alone.
            Baseline(Host, *c);
            const auto before = Snapshot(Host, *c);
            Host.ClearRecords();

            // Has to outlive both SetPropVal and VariantClear, because by-reference values point
            // into it.
            TStore store;
            VARIANT value;
            VariantInit(&value);
            kind.Build(value, store, Host, *c);
            const HRESULT hr = c->Ext()->SetPropVal(index, &value);
            // The record and the unknown type own nothing; every other kind is cleared.
            if (value.vt != VT_RECORD && value.vt != VARTYPE(0x0777)) VariantClear(&value);

            EXPECT_EQ(hr, ReadOnly(name) ? S_FALSE : S_OK);
            // Reports are allowed for convertible kinds: the I4 value 123456, cut to 16 bits, is
            // goods number 57920, above 999. Their texts must be known ones.
            for (const std::wstring& text : ErrorTexts())
                EXPECT_NE(std::find(Catalogue.begin(), Catalogue.end(), text), Catalogue.end()) << Narrow(text);

            const bool information = std::wstring(name) == L"Информация";
            // The same value can fall either way: the number 7 is refused by Информация and may
            // change НомерВесов, while a list does the reverse. Read-only properties refuse every
            // kind.
            const bool refused =
                ReadOnly(name) || (information ? kind.Effect != TEffect::List : kind.Effect != TEffect::Any);
            const auto after = Snapshot(Host, *c);
            for (const auto& [other, was] : before) {
                // A refused write is compared for the written property as well; a write that may
                // succeed exempts that property and no other.
                if (other == name && !refused) continue;
                EXPECT_EQ(after.at(other), was) << "changed: " << Narrow(other);
            }
            if (refused && !information) {
                EXPECT_TRUE(Host.Errors().empty());
                ++refusedChecked;
            }
            if (information && refused && !ReadOnly(name)) {
                EXPECT_EQ(ErrorTexts(), std::vector<std::wstring>{Catalogue[2]});
            }
        }
    }
    // Guards against the checks above being skipped unnoticed. Of the 47 kinds 19 are not Any, so
    // the count comes to 3 read-only properties times 47 plus 25 others times 19, which is 616.
    EXPECT_GT(refusedChecked, 300);
}

// A single component takes all kinds without a new baseline, so the effects of earlier writes pile
// up. One kind goes into every property first, then every property is read. The results of the
// writes are ignored; what counts is that each read still answers S_OK.
TEST_F(BadInputTest, ReadsOfEveryProperty_NeverFailAfterHostileWrites) {
    auto c = Create();
    ASSERT_TRUE(c);
    for (const TKind& kind : Kinds()) {
        for (const wchar_t* name : Names) {
            TStore store;
            VARIANT value;
            VariantInit(&value);
            kind.Build(value, store, Host, *c);
            c->Ext()->SetPropVal(c->FindProp(name), &value);
            if (value.vt != VT_RECORD && value.vt != VARTYPE(0x0777)) VariantClear(&value);
        }
        for (const wchar_t* name : Names)
            EXPECT_EQ(c->Get(name).Hr, S_OK) << Narrow(name) << " after " << kind.Label;
    }
}
