// A few conversions written out by hand, so that the generated table rests on known values:
// each goes in as the goods number of key 9 and is read back (low 16 bits), and the table's
// own expectation must agree.
#include <cmath>
#include <limits>
#include "VariantsSupport.h"

namespace {

// Takes the key first and the goods number second; GetKey takes the key alone and returns its
// number.
const wchar_t* const SetKey = L"УстановитьНомерНаКлавише";
const wchar_t* const GetKey = L"ПолучитьНомерНаКлавише";

// Takes the raw scaled integer, so no rounding of a double comes before the conversion under test:
// 45000 is 4.5.
TVariant VCy(LONGLONG tenThousandths) {
    TVariant v;
    v.Ref().vt = VT_CY;
    v.Ref().cyVal.int64 = tenThousandths;
    return v;
}

// With DISP_E_PARAMNOTFOUND this is the form in which Automation callers pass an omitted optional
// argument.
TVariant VErrorCode(SCODE code) {
    TVariant v;
    v.Ref().vt = VT_ERROR;
    v.Ref().scode = code;
    return v;
}

}  // namespace

// Gives each test a freshly created component, so key numbers set by one test cannot reach
// another.
class PinnedConversionTest : public VariantsTest {
protected:
    void SetUp() override {
        VariantsTest::SetUp();
        C = Create();
        // A fatal failure in SetUp skips the test body, which is why the tests use C without
        // checking it again.
        ASSERT_TRUE(C);
    }
    std::unique_ptr<TComponent> C;
};

// Checks each value twice, against the oracle and against the component, so an error shared by
// both still shows up against the number written here.
TEST_F(PinnedConversionTest, KnownValues_ArriveAsTheseIntegers) {
    double byRefHalf = 2.5;
    TVariant byRefText = VText(L"21");
    TVariant byRefDouble;
    byRefDouble.Ref().vt = VT_BYREF | VT_R8;
    // Only the address is stored, so byRefHalf and byRefText must outlive the cases that refer to
    // them.
    byRefDouble.Ref().pdblVal = &byRefHalf;
    struct TCase {
        const char* Label;
        TVariant Value;
        int32_t Arrives;
    };
    // The ties lie next to both even and odd integers: rounding halves up would turn 2.5 into 3,
    // and cutting them off would turn 3.5 into 3, so neither rule passes both rows.
    const TCase cases[] = {
        {"2.5 to the even 2", VDouble(2.5), 2},
        {"3.5 to the even 4", VDouble(3.5), 4},
        {"-2.5 to the even -2", VDouble(-2.5), -2},
        {"-3.5 to the even -4", VDouble(-3.5), -4},
        {"0.5 to 0", VDouble(0.5), 0},
        {"2.6 to 3", VDouble(2.6), 3},
        {"single 2.5 to 2",
         [] {
             TVariant v;
             v.Ref().vt = VT_R4;
             v.Ref().fltVal = 2.5f;
             return v;
         }(),
         2},
        {"2^32 + 7 keeps its low 32 bits", VDouble(4294967296.0 + 7.0), 7},
        {"1e300 has low 32 bits of 0", VDouble(1e300), 0},
        {"currency 4.5 to 4", VCy(45000), 4},
        {"currency 5.5 to 6", VCy(55000), 6},
        {"currency -2.5 to -2", VCy(-25000), -2},
        {"I8 0x1_0000_0005 to 5", VI8(0x100000005LL), 5},
        {"I8 -1 to -1", VI8(-1), -1},
        {"true to -1", VBool(true), -1},
        {"the text 12", VText(L"12"), 12},
        {"the text ' 12 ' (blanks allowed)", VText(L" 12 "), 12},
        {"the text 1e3 (an exponent)", VText(L"1e3"), 1000},
        {"the text 12,5 (the Russian decimal comma) to the even 12", VText(L"12,5"), 12},
        {"empty to 0", VEmpty(), 0},
        {"by-reference 2.5 to 2", byRefDouble, 2},
        {"by-reference variant holding the text 21", VByRef(&byRefText), 21},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        const TConversion expected = ExpectedConversion(*c.Value.Ptr());
        EXPECT_EQ(HrText(expected.Hr), HrText(S_OK)) << "the table's expectation";
        EXPECT_EQ(expected.Value, c.Arrives) << "the table's expectation";

        // Puts the key back to 1, a number no case arrives as, so a call that stored nothing
        // cannot pass on the value left by the row before.
        ASSERT_EQ(C->CallProc(SetKey, {VInt(9), VInt(1)}), S_OK);
        EXPECT_EQ(HrText(C->CallProc(SetKey, {VInt(9), c.Value})), HrText(S_OK));
        // The key holds 16 bits, so negative results are compared in their unsigned form: -1 reads
        // back as 65535 and -2 as 65534.
        EXPECT_EQ(KeyNumber(*C, 9), LONG(uint16_t(c.Arrives)));
    }
    EXPECT_TRUE(ErrorTexts().empty());
}

// Tries each unusable value in the three places a number is taken: the goods number, the key to
// set and the key to read.
TEST_F(PinnedConversionTest, KnownRefusals_AnswerTheseFailures_AndLeaveTheKey) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The outer reference to this variant is valid and only the inner one is null, so the expected
    // E_INVALIDARG comes from the nesting and not from the null pointer.
    VARIANT innerReference;
    innerReference.vt = VT_BYREF | VT_I4;
    innerReference.plVal = nullptr;
    struct TCase {
        const char* Label;
        TVariant Value;
        HRESULT Answer;
    };
    const TCase cases[] = {
        // No integer is nearest to these: the component answers an overflow.
        {"NaN", VDouble(nan), DISP_E_OVERFLOW},
        {"+infinity", VDouble(inf), DISP_E_OVERFLOW},
        {"-infinity", VDouble(-inf), DISP_E_OVERFLOW},
        {"a date that is no number", VDate(nan), DISP_E_OVERFLOW},
        {"text that is no number", VText(L"двенадцать"), DISP_E_TYPEMISMATCH},
        {"empty text", VText(L""), DISP_E_TYPEMISMATCH},
        {"text too big for 32 bits", VText(L"99999999999"), DISP_E_OVERFLOW},
        {"null", VNull(), DISP_E_TYPEMISMATCH},
        {"a missing argument", VErrorCode(DISP_E_PARAMNOTFOUND), DISP_E_TYPEMISMATCH},
        // The variant library would read through these pointers; the component refuses them first.
        {"a reference to nothing",
         [] {
             TVariant v;
             v.Ref().vt = VT_BYREF | VT_I4;
             v.Ref().plVal = nullptr;
             return v;
         }(),
         E_POINTER},
        {"a variant reference to a reference", VByRef(&innerReference), E_INVALIDARG},
    };
    // 999 is the marker that must survive each refused call, including those where the bad value
    // stands in the key's place.
    ASSERT_EQ(C->CallProc(SetKey, {VInt(9), VInt(999)}), S_OK);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        const TConversion expected = ExpectedConversion(*c.Value.Ptr());
        EXPECT_FALSE(expected.Converts()) << "the table's expectation";
        // With AnyFailure set the oracle names no particular code: for NaN it holds E_FAIL while
        // the component must answer DISP_E_OVERFLOW. Only the component is then held to the exact
        // answer.
        if (!expected.AnyFailure) {
            EXPECT_EQ(HrText(expected.Hr), HrText(c.Answer)) << "the table's expectation";
        }

        EXPECT_EQ(HrText(C->CallProc(SetKey, {VInt(9), c.Value})), HrText(c.Answer));
        EXPECT_EQ(HrText(C->CallProc(SetKey, {c.Value, VInt(5)})), HrText(c.Answer));
        TCallResult r = C->Call(GetKey, {c.Value});
        EXPECT_EQ(HrText(r.Hr), HrText(c.Answer));
        EXPECT_EQ(r.Type(), VT_EMPTY) << "the out variant was touched";
        EXPECT_EQ(KeyNumber(*C, 9), 999);
    }
    EXPECT_TRUE(ErrorTexts().empty());
}

// A key outside the range is not a failed call: both methods answer S_OK, the read gives 0, and
// the problem appears only among the error texts.
TEST_F(PinnedConversionTest, TrueAsAKey_IsKey255_AndIsReported) {
    // -1 cut to the key's 8 bits is 255, past the last key 63.
    TCallResult r = C->Call(GetKey, {VBool(true)});
    EXPECT_EQ(r.Hr, S_OK);
    EXPECT_EQ(r.Int(), 0);
    EXPECT_EQ(ErrorTexts(), std::vector<std::wstring>{BadKeyNumber});

    // Without this the message from the read above would still be listed, and the check after the
    // write would find two.
    Host.ClearRecords();
    const std::wstring keys = KeyTableText(*C);
    EXPECT_EQ(C->CallProc(SetKey, {VBool(true), VInt(5)}), S_OK);
    EXPECT_EQ(ErrorTexts(), std::vector<std::wstring>{BadKeyNumber});
    EXPECT_EQ(Narrow(KeyTableText(*C)), Narrow(keys));
}
