// The property and method tables as the host sees them: names, indices, attributes, defaults.
#include "AddinSupport.h"

namespace {

// The attributes are compared as numbers, so a readable property must answer exactly 1; the -1 of
// VARIANT_TRUE would fail.
struct TPropRow {
    long Index;
    const wchar_t* Name;
    BOOL Readable;
    BOOL Writable;
};
// Index is written out, so a row moved within the table still names the number the host must see.
// Rows 0, 25 and 26 are the read-only ones, which ReadOnlyProperties_RefuseWrites lists again.
const TPropRow PropRows[] = {
    {0, L"НомерПорта", 1, 0},
    {1, L"НомерВесов", 1, 1},
    {2, L"НомерТовара", 1, 1},
    {3, L"ВидТовара", 1, 1},
    {4, L"ГрупповойКод", 1, 1},
    {5, L"КодТовара", 1, 1},
    {6, L"ЦенаТовара", 1, 1},
    {7, L"МассаТары", 1, 1},
    {8, L"СрокГодности", 1, 1},
    {9, L"Наименование1", 1, 1},
    {10, L"Наименование2", 1, 1},
    {11, L"ОтображатьИконку", 1, 1},
    {12, L"ФорматЭтикетки", 1, 1},
    {13, L"НомерОтдела", 1, 1},
    {14, L"НомерОтделаШтучного", 1, 1},
    {15, L"ТипШтриховогоКода", 1, 1},
    {16, L"ПечататьДату", 1, 1},
    {17, L"ПечататьЦену", 1, 1},
    {18, L"ПечататьЗнакСертификации", 1, 1},
    {19, L"ТекстПодЗнаком", 1, 1},
    {20, L"Рекламная1", 1, 1},
    {21, L"Рекламная2", 1, 1},
    {22, L"НаименованиеПустогоТовара1", 1, 1},
    {23, L"НаименованиеПустогоТовара2", 1, 1},
    {24, L"Информация", 1, 1},
    {25, L"ИтоговыйВес", 1, 0},
    {26, L"ТекущийВес", 1, 0},
    {27, L"Подсказка", 1, 1},
    {28, L"ИсточникСобытий", 1, 1},
};

// Params is used twice: as the expected answer of GetNParams and as the number of arguments
// CallAsProc is given.
struct TMethodRow {
    long Index;
    const wchar_t* Name;
    long Params;
    BOOL HasValue;
};
// Rows 1, 5 and 11 have no value; CallAsFunc_RefusedForMethodsWithoutValue_NothingRuns repeats
// these indices and must follow a change here.
const TMethodRow MethodRows[] = {
    {0, L"ОткрытьПорт", 1, 1},
    {1, L"ЗакрытьПорт", 0, 0},
    {2, L"ПринятьТовары", 3, 1},
    {3, L"ВыбратьТовары", 0, 1},
    {4, L"ПолучитьТовар", 1, 1},
    {5, L"Очистить", 0, 0},
    {6, L"ЗаписатьТовар", 0, 1},
    {7, L"ОтправитьТовары", 1, 1},
    {8, L"ПолучитьПараметрыКлавиатуры", 0, 1},
    {9, L"УстановитьПараметрыКлавиатуры", 0, 1},
    {10, L"ПолучитьНомерНаКлавише", 1, 1},
    {11, L"УстановитьНомерНаКлавише", 2, 0},
    {12, L"ПолучитьФорматЭтикетки", 0, 1},
    {13, L"УстановитьФорматЭтикетки", 0, 1},
    {14, L"ПолучитьПараметрыЭтикетки", 0, 1},
    {15, L"УстановитьПараметрыЭтикетки", 0, 1},
    {16, L"ПолучитьТекущийВес", 0, 1},
};

// A sentinel BSTR that an untouched out argument still points at.
struct TBstrSlot {
    // Must stay declared before Value, since members are initialised in declaration order and
    // Value copies its pointer.
    TBstr Sentinel{L"untouched"};
    BSTR Value = Sentinel.Get();
    ~TBstrSlot() {
        // Frees only a string that a call has put in place of the sentinel; the sentinel's own
        // string is left to its TBstr.
        if (Value != Sentinel.Get()) SysFreeString(Value);
    }
};

HRESULT Find(ILanguageExtender* ext, bool property, const std::wstring& name, long& index) {
    TBstr b(name.data(), static_cast<UINT>(name.size()));
    // Overwrites the caller's starting value with a number that is no index and not the -1 of a
    // miss, so a lookup that fails to write its answer is noticed.
    index = 12345;
    return property ? ext->FindProp(b.Get(), &index) : ext->FindMethod(b.Get(), &index);
}

}  // namespace

class TableTest : public AddinTest {
protected:
    void SetUp() override {
        AddinTest::SetUp();
        C = Create();
        // A fatal failure in SetUp keeps the test body from running, so the tests use C without
        // checking it.
        ASSERT_TRUE(C);
    }
    void TearDown() override {
        // Releases the component before the base class tears down; left to the fixture's
        // destructor, that would happen afterwards.
        C.reset();
        AddinTest::TearDown();
    }
    std::unique_ptr<TComponent> C;
};

TEST_F(TableTest, EveryProperty_FoundByItsName_WithItsAttributes) {
    for (const TPropRow& row : PropRows) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.Name)));
        long index = -2;
        EXPECT_EQ(Find(C->Ext(), true, row.Name, index), S_OK);
        EXPECT_EQ(index, row.Index);
        // 7 is neither TRUE nor FALSE, so an unwritten flag cannot pass. It is set again before
        // the second question, or the first answer could stand in for a missing one.
        BOOL flag = 7;
        EXPECT_EQ(C->Ext()->IsPropReadable(row.Index, &flag), S_OK);
        EXPECT_EQ(flag, row.Readable);
        flag = 7;
        EXPECT_EQ(C->Ext()->IsPropWritable(row.Index, &flag), S_OK);
        EXPECT_EQ(flag, row.Writable);
        TBstr local, english;
        // Alias 1 asks for the local name and 0 for the English one, which is expected to be empty
        // and still answered with S_OK.
        EXPECT_EQ(C->Ext()->GetPropName(row.Index, 1, local.Put()), S_OK);
        EXPECT_EQ(BstrText(local.Get()), row.Name);
        EXPECT_EQ(C->Ext()->GetPropName(row.Index, 0, english.Put()), S_OK);
        EXPECT_EQ(BstrText(english.Get()), L"");
    }
}

TEST_F(TableTest, EveryMethod_FoundByItsName_WithItsParameterCountAndValue) {
    for (const TMethodRow& row : MethodRows) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.Name)));
        long index = -2;
        EXPECT_EQ(Find(C->Ext(), false, row.Name, index), S_OK);
        EXPECT_EQ(index, row.Index);
        // No method has -1 parameters, so an answer that was never written shows up.
        long params = -1;
        EXPECT_EQ(C->Ext()->GetNParams(row.Index, &params), S_OK);
        EXPECT_EQ(params, row.Params);
        BOOL hasValue = 7;
        EXPECT_EQ(C->Ext()->HasRetVal(row.Index, &hasValue), S_OK);
        EXPECT_EQ(hasValue, row.HasValue);
        TBstr local, english;
        EXPECT_EQ(C->Ext()->GetMethodName(row.Index, 1, local.Put()), S_OK);
        EXPECT_EQ(BstrText(local.Get()), row.Name);
        EXPECT_EQ(C->Ext()->GetMethodName(row.Index, 0, english.Put()), S_OK);
        EXPECT_EQ(BstrText(english.Get()), L"");
    }
}

// Misses must answer S_FALSE and also write -1. The empty name is the exception: it counts as
// found at index 0 in both tables. The last entries are included to show that the search reaches
// the end.
TEST_F(TableTest, Lookup_IsExact) {
    struct TCase {
        const char* Label;
        bool Property;
        std::wstring Name;
        HRESULT Hr;
        long Index;
    };
    const TCase cases[] = {
        {"property in small letters", true, L"номерпорта", S_FALSE, -1},
        {"property in capitals", true, L"НОМЕРПОРТА", S_FALSE, -1},
        {"property with a trailing blank", true, L"НомерПорта ", S_FALSE, -1},
        {"property with a leading blank", true, L" НомерВесов", S_FALSE, -1},
        {"method name as a property", true, L"ОткрытьПорт", S_FALSE, -1},
        {"property name as a method", false, L"НомерПорта", S_FALSE, -1},
        {"method in small letters", false, L"открытьпорт", S_FALSE, -1},
        {"English word", true, L"PortNumber", S_FALSE, -1},
        {"empty name as a property", true, L"", S_OK, 0},
        {"empty name as a method", false, L"", S_OK, 0},
        {"last property", true, L"ИсточникСобытий", S_OK, 28},
        {"last method", false, L"ПолучитьТекущийВес", S_OK, 16},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        long index = 0;
        EXPECT_EQ(Find(C->Ext(), c.Property, c.Name, index), c.Hr);
        EXPECT_EQ(index, c.Index);
    }
}

TEST_F(TableTest, NameAlias_OneGivesTheLocalName_OthersTheEmptyEnglishName) {
    // Paired by position with the expected names: only alias 1 gives text, while 0, 2 and -1 give
    // the empty name without an error.
    const long aliases[] = {1, 0, 2, -1};
    const wchar_t* expected[] = {L"ФорматЭтикетки", L"", L"", L""};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(aliases[i]);
        TBstr name;
        EXPECT_EQ(C->Ext()->GetPropName(12, aliases[i], name.Put()), S_OK);
        EXPECT_EQ(BstrText(name.Get()), expected[i]);
    }
    TBstr method;
    EXPECT_EQ(C->Ext()->GetMethodName(16, 2, method.Put()), S_OK);
    EXPECT_EQ(BstrText(method.Get()), L"");
}

// Each list tries one below the table, the first index past its end and one far beyond. The last
// property is 28 and the last method 16, so 29 and 17 are the nearest wrong ones.
TEST_F(TableTest, IndexOutsideTables_AnswersSFalse_LeavesOutArgumentsAlone) {
    ILanguageExtender* e = C->Ext();
    for (long index : {-1L, 29L, 1000L}) {
        SCOPED_TRACE(index);
        TBstrSlot name;
        EXPECT_EQ(e->GetPropName(index, 1, &name.Value), S_FALSE);
        // Compares pointers, not text: the slot must still hold the very string it started with.
        EXPECT_EQ(name.Value, name.Sentinel.Get());
        BOOL flag = 7;
        EXPECT_EQ(e->IsPropReadable(index, &flag), S_FALSE);
        EXPECT_EQ(e->IsPropWritable(index, &flag), S_FALSE);
        // One check covers both calls, because neither may write the flag.
        EXPECT_EQ(flag, 7);
        // Starts with text so that the emptying can be seen. This out argument is the one
        // exception to being left alone.
        TVariant value = VText(L"held");
        EXPECT_EQ(e->GetPropVal(index, &value), S_FALSE);
        EXPECT_EQ(value.Type(), VT_EMPTY);  // emptied first, whatever the index
        TVariant written = VInt(1);
        EXPECT_EQ(e->SetPropVal(index, &written), S_FALSE);
    }
    for (long index : {-1L, 17L, 1000L}) {
        SCOPED_TRACE(index);
        TBstrSlot name;
        EXPECT_EQ(e->GetMethodName(index, 1, &name.Value), S_FALSE);
        EXPECT_EQ(name.Value, name.Sentinel.Get());
        long count = 12345;
        EXPECT_EQ(e->GetNParams(index, &count), S_FALSE);
        EXPECT_EQ(count, 12345);
        BOOL flag = 7;
        EXPECT_EQ(e->HasRetVal(index, &flag), S_FALSE);
        EXPECT_EQ(flag, 7);
        EXPECT_EQ(C->CallProcAt(index, {}), S_FALSE);
        TSafeArray none = TSafeArray::OfVariants({});
        // Unlike GetPropVal, a refused CallAsFunc must keep the old result, so both the type and
        // the 777 are checked afterwards.
        TVariant result = VInt(777);
        EXPECT_EQ(e->CallAsFunc(index, &result, none.Slot()), S_FALSE);
        EXPECT_EQ(result.Type(), VT_I4);
        EXPECT_EQ(result.Ref().lVal, 777);
    }
}

TEST_F(TableTest, ReadOnlyProperties_RefuseWrites) {
    // The value is an ordinary integer and the indices exist, so the refusal comes from the
    // property being read-only.
    for (long index : {0L, 25L, 26L}) {
        SCOPED_TRACE(index);
        TVariant value = VInt(1);
        EXPECT_EQ(C->Ext()->SetPropVal(index, &value), S_FALSE);
    }
}

TEST_F(TableTest, ParamDefValue_ThreeDefaults_EmptyEverywhereElse) {
    // Both loops run past the real range, -1 and 17 for methods and -1 and 3 for parameters.
    // Unlike the other calls, this one answers S_OK even there and just leaves the value empty.
    for (long method = -1; method <= 17; ++method) {
        for (long param = -1; param <= 3; ++param) {
            SCOPED_TRACE(testing::Message() << "method " << method << " parameter " << param);
            TVariant value = VText(L"held");
            EXPECT_EQ(C->Ext()->GetParamDefValue(method, param, &value), S_OK);
            // -1 stands for no default. Zero could not, because it is the real default of method
            // 4's first parameter: there the variant must be a VT_I4 holding 0, not empty.
            LONG expected = -1;
            if (method == 2 && param == 2) expected = 1;
            if (method == 4 && param == 0) expected = 0;
            if (method == 7 && param == 0) expected = 1;
            if (expected < 0) {
                EXPECT_EQ(value.Type(), VT_EMPTY);
            } else {
                ASSERT_EQ(value.Type(), VT_I4);
                EXPECT_EQ(value.Ref().lVal, expected);
            }
        }
    }
}

TEST_F(TableTest, CallAsFunc_RefusedForMethodsWithoutValue_NothingRuns) {
    // The key table shows whether УстановитьНомерНаКлавише ran.
    const long set = C->FindMethod(L"УстановитьНомерНаКлавише");
    ASSERT_EQ(set, 11);
    for (long index : {1L, 5L, 11L}) {
        SCOPED_TRACE(index);
        std::vector<TVariant> args;
        // Method 11 gets both its parameters, key 5 and number 321, so the refusal cannot be
        // blamed on missing arguments.
        if (index == 11) args = {VInt(5), VInt(321)};
        TSafeArray params = TSafeArray::OfVariants(args);
        TVariant result = VInt(777);
        EXPECT_EQ(C->Ext()->CallAsFunc(index, &result, params.Slot()), S_FALSE);
        EXPECT_EQ(result.Type(), VT_I4);
        EXPECT_EQ(result.Ref().lVal, 777);
    }
    TCallResult number = C->Call(L"ПолучитьНомерНаКлавише", {VInt(5)});
    EXPECT_EQ(number.Hr, S_OK);
    // Key 5 still reads 0; had the refused call run, 321 would be expected here.
    EXPECT_EQ(number.Int(), 0);
    EXPECT_TRUE(Host.Errors().empty());
}

TEST_F(TableTest, CallAsProc_AnswersSOkForEveryMethodWithAClosedPort) {
    // The value is dropped and a refusal is not a failed call.
    for (const TMethodRow& row : MethodRows) {
        if (row.Index == 0) continue;  // opening a port is not this test's business
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.Name)));
        std::vector<TVariant> args;
        // Passes as many arguments as the method declares, each the integer 1: method 2 gets
        // three, method 1 none.
        for (long i = 0; i < row.Params; ++i)
            args.push_back(VInt(1));
        EXPECT_EQ(C->CallProcAt(row.Index, args), S_OK);
    }
}

TEST_F(TableTest, OpenPort_AnswersSOkWhetherOrNotThePortOpened) {
    // COM0 never exists: the port stays closed, the call still succeeds.
    EXPECT_EQ(C->CallProc(L"ОткрытьПорт", {VInt(0)}), S_OK);
    // The same call again, now keeping the value: the failure to open is told by the 0 in the
    // result, while the HRESULT stays S_OK.
    TCallResult r = C->Call(L"ОткрытьПорт", {VInt(0)});
    EXPECT_EQ(r.Hr, S_OK);
    EXPECT_EQ(r.Type(), VT_I4);
    EXPECT_EQ(r.Int(), 0);
}
