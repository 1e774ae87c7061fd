// How method parameters arrive: the key-table methods show the integers the component got,
// without a scale (they work with the port closed).
#include "AddinSupport.h"

namespace {

const wchar_t* const SetKey = L"УстановитьНомерНаКлавише";
const wchar_t* const GetKey = L"ПолучитьНомерНаКлавише";

}  // namespace

// One component serves a whole test, so numbers written to the key table by one case are still
// there in the next.
class ParameterTest : public AddinTest {
protected:
    void SetUp() override {
        AddinTest::SetUp();
        C = Create();
        ASSERT_TRUE(C);
    }
    // Reads the table back through the component, which shows the integer the setter received. The
    // key goes in as a plain integer, so no rounding on the way back can hide a wrong one.
    LONG KeyNumber(LONG key) {
        TCallResult r = C->Call(GetKey, {VInt(key)});
        EXPECT_EQ(r.Hr, S_OK);
        EXPECT_EQ(r.Type(), VT_I4);
        return r.Int();
    }
    std::unique_ptr<TComponent> C;
};

TEST_F(ParameterTest, Parameters_ArriveAsRoundedOrCutIntegers) {
    LONG byRefKey = 13;
    // Declared before the table because the by-reference case takes its address; it has to live as
    // long as the cases do.
    TVariant byRefTarget = VInt(byRefKey);
    struct TCase {
        const char* Label;
        TVariant Key;
        TVariant Number;
        LONG ArrivedKey;
        LONG ArrivedNumber;
    };
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Of 0x100000009 the low 32 bits
    // leave 9. Key 6 is written twice, first with 7 and then with 55, so a lost second write would
    // show.
    const TCase cases[] = {
        {"32-bit integers keep their value", VInt(1), VInt(1234), 1, 1234},
        {"2.5 arrives as 2", VDouble(2.5), VInt(101), 2, 101},
        {"3.5 arrives as 4", VInt(3), VDouble(3.5), 3, 4},
        {"6.5 arrives as 6, 7.4 as 7", VDouble(6.5), VDouble(7.4), 6, 7},
        {"2.6 arrives as 3", VInt(8), VDouble(2.6), 8, 3},
        {"currency 4.5 arrives as 4, 10.5 as 10", VCurrency(4.5), VCurrency(10.5), 4, 10},
        {"currency 5.5 arrives as 6", VCurrency(5.5), VInt(55), 6, 55},
        {"64-bit integers are cut to their low 32 bits", VI8(0x100000009LL), VI8(0x500000123LL), 9, 0x123},
        {"the text \"12\" arrives as 12", VText(L"12"), VText(L"345"), 12, 345},
        {"a 16-bit integer keeps its value",
         [] {
             TVariant v;
             v.Ref().vt = VT_I2;
             v.Ref().iVal = 10;
             return v;
         }(),
         VInt(10), 10, 10},
        {"a by-reference variant is read through", VByRef(&byRefTarget), VInt(1313), byRefKey, 1313},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        EXPECT_EQ(C->CallProc(SetKey, {c.Key, c.Number}), S_OK);
        // Checks both parameters at once: a wrongly converted key would have put the number under
        // another key.
        EXPECT_EQ(KeyNumber(c.ArrivedKey), c.ArrivedNumber);
    }
    EXPECT_TRUE(Host.Errors().empty());
}

TEST_F(ParameterTest, UnconvertibleParameter_MethodDoesNotRun_CallAnswersTheConversionFailure) {
    THostValueList& list = Host.NewValueList();
    // An object variant whose pointer is null, a different type from the null value in the last
    // case.
    TVariant nullObject;
    nullObject.Ref().vt = VT_DISPATCH;
    nullObject.Ref().pdispVal = nullptr;
    struct TCase {
        const char* Label;
        TVariant Value;
    };
    const TCase cases[] = {
        {"text that is not a number", VText(L"двенадцать")},
        {"text with a number and more", VText(L"12 штук")},
        {"an object", VDispatch(&list)},
        {"a null object", nullObject},
        {"a null value", VNull()},
    };
    // A known number under key 20, which the refused calls below must leave alone.
    ASSERT_EQ(C->CallProc(SetKey, {VInt(20), VInt(2020)}), S_OK);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        // The expected code comes from a conversion of the same value, not from a constant. The
        // assertion after it stops a case whose value does convert.
        const HRESULT expected = ConversionToIntResult(*c.Value.Ptr());
        ASSERT_TRUE(FAILED(expected)) << HrText(expected);

        EXPECT_EQ(C->CallProc(SetKey, {c.Value, VInt(999)}), expected) << "as the key";
        EXPECT_EQ(C->CallProc(SetKey, {VInt(20), c.Value}), expected) << "as the number";
        TVariant result = VInt(777);
        TSafeArray params = TSafeArray::OfVariants({c.Value});
        EXPECT_EQ(C->Ext()->CallAsFunc(10, &result, params.Slot()), expected) << "as a function's parameter";
        // The second call above names key 20 with a valid key, so had it run, 2020 would be
        // overwritten.
        EXPECT_EQ(KeyNumber(20), 2020) << "the method ran";
    }
    EXPECT_TRUE(Host.Errors().empty());
    EXPECT_EQ(list.Refs().Outside(), 1) << "only the test's own variant holds the list";
}

TEST_F(ParameterTest, MissingParameters_ReadNothingBeyondTheArray) {
    // The host always passes every parameter; a shorter array must not crash the component.
    for (long index : {2L, 4L, 7L, 10L, 11L}) {
        SCOPED_TRACE(index);
        HRESULT hr = C->CallProcAt(index, {});
        // The answer is left open between S_OK and a failure; what matters is that the call
        // returns.
        EXPECT_TRUE(hr == S_OK || FAILED(hr)) << HrText(hr);
    }
}
