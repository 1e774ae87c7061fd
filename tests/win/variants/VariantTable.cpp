/*
 * Works out the 32-bit integer or the failure that a variant must give as a method argument, and
 * builds a table of labelled variants to try against that answer. ExpectedConversion refuses null
 * and nested references, copies the value out of a plain reference, converts integers,
 * floating-point and currency values by its own arithmetic, and leaves the remaining types to the
 * variant library. The table's by-reference rows point into members of the table itself, so those
 * members must outlive the rows. A caller takes OutsideReferences and TargetsText before and after
 * a call and compares them to notice a kept reference or a changed target.
 */
#include "VariantTable.h"
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// A power of two is exact in a double, so the remainder taken with it loses no bits.
constexpr double TwoTo32 = 4294967296.0;

// Nearest integer, halves to even (the default rounding mode), then its low 32 bits.
TConversion Rounded(double v) {
    TConversion c;
    // NaN and the infinities have no nearest integer. The code here is a placeholder, and
    // AnyFailure tells the caller not to compare it.
    if (!std::isfinite(v)) {
        c.Hr = E_FAIL;
        c.AnyFailure = true;
        return c;
    }
    // nearbyint follows the current rounding mode, so the mode is set here and not assumed.
    std::fesetround(FE_TONEAREST);
    // Reducing before the cast matters, because converting a double outside the target's range is
    // undefined. fmod keeps the sign, so negatives are moved up by 2^32: -2.5 rounds to -2,
    // becomes 4294967294, and reads as -2 again in 32 signed bits. 1e300 is a multiple of 2^32 and
    // leaves 0.
    double low = std::fmod(std::nearbyint(v), TwoTo32);
    if (low < 0) low += TwoTo32;
    c.Value = int32_t(uint32_t(low));
    return c;
}

// A currency value (ten-thousandths) rounded to whole units, halves to even, low 32 bits.
TConversion RoundedCurrency(int64_t tenThousandths) {
    // Stays in integers, since a double could not hold the largest currency values exactly. C++
    // division truncates toward zero, so a negative remainder is moved into 0..9999: -25000 gives
    // -2 and -5000, then -3 and 5000.
    int64_t units = tenThousandths / 10000;
    int64_t rest = tenThousandths % 10000;
    if (rest < 0) {
        rest += 10000;
        --units;
    }  // floor division
    // On a tie only an odd unit count moves up, which always lands on the even neighbour: 4.5
    // stays 4, 5.5 becomes 6, and -2.5, held as -3 and a half, becomes -2.
    if (rest > 5000 || (rest == 5000 && (units & 1) != 0)) ++units;
    TConversion c;
    c.Value = int32_t(uint32_t(uint64_t(units)));
    return c;
}

// The caller's widening to 64 bits extends the sign or zeros according to the source type, and the
// cut to 32 keeps the low half: 0x100000005 gives 5, and an unsigned 0xFFFFFFF0 gives -16.
TConversion Integer(int64_t bits) {
    TConversion c;
    c.Value = int32_t(uint32_t(uint64_t(bits)));
    return c;
}

// The fill function only stores into the union and takes no reference, so it suits plain numbers
// and null pointers, not live objects or strings.
TVariant Typed(VARTYPE type, void (*fill)(VARIANT&)) {
    TVariant v;
    v.Ref().vt = type;
    fill(v.Ref());
    return v;
}

// A variant of a type the variant library cannot copy: built in place so no copy drops it.
TVariant VRaw(VARTYPE type) {
    TVariant v;
    v.Ref().vt = type;
    // A nonzero payload means that code which ignored the type and read the bits would get 5
    // instead of failing.
    v.Ref().llVal = 5;
    return v;
}

TVariant VFloat(float f) {
    TVariant v;
    v.Ref().vt = VT_R4;
    v.Ref().fltVal = f;
    return v;
}

TVariant VCurrencyUnits(int64_t tenThousandths) {
    TVariant v;
    v.Ref().vt = VT_CY;
    v.Ref().cyVal.int64 = tenThousandths;
    return v;
}

TVariant VDecimal(const wchar_t* text) {
    TVariant v;
    // The fixed US English locale makes the point the decimal separator whatever the user's
    // settings are.
    if (SUCCEEDED(VarDecFromStr(const_cast<OLECHAR*>(text), MAKELCID(0x409, SORT_DEFAULT), 0, &v.Ref().decVal)))
        v.Ref().vt = VT_DECIMAL;  // set after: the decimal overlays the type field
    return v;
}

TVariant VUnknown(IUnknown* object) {
    TVariant v;
    v.Ref().vt = VT_UNKNOWN;
    v.Ref().punkVal = object;
    // Clearing a variant releases its object, so the variant needs a reference of its own.
    if (object) object->AddRef();
    return v;
}

TVariant VArrayOf(const std::vector<TVariant>& elements) {
    TSafeArray array = TSafeArray::OfVariants(elements);
    TVariant v;
    v.Ref().vt = VT_ARRAY | VT_VARIANT;
    // The array is handed over, not copied, so it must have exactly one owner when the local
    // wrapper goes away.
    v.Ref().parray = *array.Slot();
    *array.Slot() = nullptr;  // the variant owns it now
    return v;
}

// Borrows the target: clearing a by-reference variant frees nothing, and the target has to outlive
// it. A null target is accepted and gives the rows that refer to nothing.
TVariant VRef(VARTYPE type, void* target) {
    TVariant v;
    v.Ref().vt = VT_BYREF | type;
    v.Ref().byref = target;
    return v;
}

std::wstring HexOf(int64_t v) {
    wchar_t b[32];
    std::swprintf(b, 32, L"%llx", static_cast<long long>(v));
    return b;
}

}  // namespace

TConversion ExpectedConversion(const VARIANT& value) {
    TVariant direct;
    TConversion c;
    // This test comes first so that the check for a nested reference never reads through a null
    // pvarVal. Nesting is refused even when the inner pointer is good, as in the row whose inner
    // reference leads to 13.
    const bool toNothing = (value.vt & VT_BYREF) != 0 && value.byref == nullptr;
    if (toNothing || (value.vt == (VT_BYREF | VT_VARIANT) && (value.pvarVal->vt & VT_BYREF) != 0)) {
        // The variant library would read through the pointers without looking (a null one
        // crashes it): the component must refuse these itself.
        c.Hr = E_FAIL;
        c.AnyFailure = true;
        return c;
    }
    // Copies the value out of its reference, so the switch below needs no by-reference cases. A
    // failure to copy is itself the expected answer.
    c.Hr = VariantCopyInd(&direct, const_cast<VARIANT*>(&value));
    if (FAILED(c.Hr)) return c;
    const VARIANT& v = *direct.Ptr();
    switch (v.vt) {
    // Integers keep their bits; the 64-bit ones their low 32.
    case VT_I1: return Integer(v.cVal);
    case VT_UI1: return Integer(v.bVal);
    case VT_I2: return Integer(v.iVal);
    case VT_UI2: return Integer(v.uiVal);
    case VT_I4: return Integer(v.lVal);
    case VT_UI4: return Integer(v.ulVal);
    case VT_INT: return Integer(v.intVal);
    case VT_UINT: return Integer(v.uintVal);
    case VT_I8: return Integer(v.llVal);
    // The bits pass through unchanged: the largest value gives -1, and 2^63+10 gives 10.
    case VT_UI8: return Integer(int64_t(v.ullVal));
    case VT_R4: return Rounded(v.fltVal);
    case VT_R8: return Rounded(v.dblVal);
    case VT_CY: return RoundedCurrency(v.cyVal.int64);
    // A date that is no number has no integer (the variant library gives the largest one).
    case VT_DATE:
        // A finite date goes on to the library conversion below, even one as large as 1e300.
        if (std::isfinite(v.date)) break;
        c.Hr = E_FAIL;
        c.AnyFailure = true;
        return c;
    default: break;
    }
    // Everything else: whatever the variant library answers, with the user's locale.
    TVariant converted;
    // Booleans, text, decimals, empty and null are among the types that arrive here. The user's
    // locale decides how text such as "12,5" is read.
    c.Hr = VariantChangeTypeEx(&converted, &direct, LOCALE_USER_DEFAULT, 0, VT_I4);
    if (SUCCEEDED(c.Hr)) {
        // Converts() compares with S_OK exactly, so any other success code is brought to that one.
        c.Hr = S_OK;
        c.Value = converted.Ptr()->lVal;
    }
    return c;
}

TValueTable::TValueTable(THost& host) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A plain VARIANT has no constructor; these calls give the members a defined empty state
    // before they are filled.
    VariantInit(&RefNumberText);
    VariantInit(&RefWordText);
    VariantInit(&RefDouble);
    VariantInit(&RefList);
    VariantInit(&RefNested);
    VariantInit(&RefNestedNothing);
    VariantInit(&RefNestedVariant);

    THostValueList& list = host.NewValueList();
    list.Add(*VText(L"элемент").Ptr());
    THostValueList& otherList = host.NewValueList();
    // This order is also the order of the counts in OutsideReferences.
    HostObjects = {&list, &otherList};

    Add("empty", VEmpty());
    Add("null", VNull());
    Add("boolean true", VBool(true));
    Add("boolean false", VBool(false));
    Add("I1 -3", Typed(VT_I1, [](VARIANT& v) { v.cVal = -3; }));
    Add("I1 -128", Typed(VT_I1, [](VARIANT& v) { v.cVal = -128; }));
    Add("UI1 200", Typed(VT_UI1, [](VARIANT& v) { v.bVal = 200; }));
    Add("I2 -300", Typed(VT_I2, [](VARIANT& v) { v.iVal = -300; }));
    Add("UI2 60000", Typed(VT_UI2, [](VARIANT& v) { v.uiVal = 60000; }));
    Add("I4 12", VInt(12));
    Add("I4 -1", VInt(-1));
    Add("I4 max", VInt(INT32_MAX));
    Add("I4 min", VInt(INT32_MIN));
    // 65541 is 65536 + 5, so a cut to 16 bits leaves 5 while the full 32 bits keep the whole
    // number.
    Add("I4 65541", VInt(65541));
    Add("UI4 0xFFFFFFF0", Typed(VT_UI4, [](VARIANT& v) { v.ulVal = 0xFFFFFFF0u; }));
    Add("INT 7", Typed(VT_INT, [](VARIANT& v) { v.intVal = 7; }));
    Add("UINT 0x80000102", Typed(VT_UINT, [](VARIANT& v) { v.uintVal = 0x80000102u; }));
    Add("I8 0x1_0000_0005", VI8(0x100000005LL));
    Add("I8 -1", VI8(-1));
    Add("I8 min", VI8(INT64_MIN));
    Add("UI8 max", Typed(VT_UI8, [](VARIANT& v) { v.ullVal = UINT64_MAX; }));
    Add("UI8 2^63+10", Typed(VT_UI8, [](VARIANT& v) { v.ullVal = (1ULL << 63) + 10; }));
    Add("R4 2.5", VFloat(2.5f));
    Add("R4 -3.5", VFloat(-3.5f));
    Add("R4 1e30", VFloat(1e30f));
    Add("R4 NaN", VFloat(float(nan)));
    Add("R4 infinity", VFloat(float(inf)));
    // The last two lie just outside the signed range and wrap: 2147483648.5 rounds to 2^31 and
    // arrives as the smallest integer, and -2147483649 arrives as 2147483647.
    for (double d : {0.5, 1.5, 2.5, 3.5, -0.5, -2.5, -3.5, 2.6, -7.4, 62.5, 1e300, -1e300, TwoTo32 + 7.0, 2147483648.5,
                     -2147483649.0})
        Add("R8 " + std::to_string(d), VDouble(d));
    Add("R8 NaN", VDouble(nan));
    Add("R8 +infinity", VDouble(inf));
    Add("R8 -infinity", VDouble(-inf));
    Add("CY 4.5", VCurrencyUnits(45000));
    Add("CY 5.5", VCurrencyUnits(55000));
    Add("CY -2.5", VCurrencyUnits(-25000));
    Add("CY 7.0001", VCurrencyUnits(70001));
    Add("CY max", VCurrencyUnits(INT64_MAX));
    Add("CY min", VCurrencyUnits(INT64_MIN));
    Add("DATE 39156", VDate(39156.0));
    Add("DATE 2.5", VDate(2.5));
    Add("DATE -1.75", VDate(-1.75));
    Add("DATE NaN", VDate(nan));
    Add("DATE -infinity", VDate(-inf));
    Add("DATE 1e300", VDate(1e300));
    Add("text 12", VText(L"12"));
    Add("text ' 12 '", VText(L" 12 "));
    Add("text 1e3", VText(L"1e3"));
    Add("text -7", VText(L"-7"));
    Add("text 12,5", VText(L"12,5"));
    Add("text 12.5", VText(L"12.5"));
    Add("text 0x10", VText(L"0x10"));
    Add("text &H10", VText(L"&H10"));
    Add("text 99999999999", VText(L"99999999999"));
    Add("text not a number", VText(L"двенадцать"));
    Add("text NaN", VText(L"NaN"));
    Add("text Infinity", VText(L"Infinity"));
    Add("text 12 and more", VText(L"12 штук"));
    Add("text empty", VText(L""));
    Add("text 10000 letters", VText(std::wstring(10000, L'Я')));
    Add("text 10000 digits", VText(std::wstring(10000, L'9')));
    Add("text 10000 blanks and 5", VText(std::wstring(9999, L' ') + L"5"));
    // The explicit length keeps the character after the embedded zero. The literal is split
    // because \0 followed directly by 2 would be read as one octal escape.
    Add("text with a zero", VText(std::wstring(L"1\0"
                                               L"2",
                                               3)));
    // By BSTR convention a null pointer means an empty string, so this is the second form of empty
    // text.
    Add("text null", Typed(VT_BSTR, [](VARIANT& v) { v.bstrVal = nullptr; }));
    Add("dispatch: a value list", VDispatch(&list));
    Add("dispatch: an empty value list", VDispatch(&otherList));
    Add("dispatch null", Typed(VT_DISPATCH, [](VARIANT& v) { v.pdispVal = nullptr; }));
    Add("unknown: a value list", VUnknown(&list));
    Add("unknown null", Typed(VT_UNKNOWN, [](VARIANT& v) { v.punkVal = nullptr; }));
    Add("error: parameter not found", Typed(VT_ERROR, [](VARIANT& v) { v.scode = DISP_E_PARAMNOTFOUND; }));
    Add("error: 5", Typed(VT_ERROR, [](VARIANT& v) { v.scode = 5; }));
    Add("decimal 2.5", VDecimal(L"2.5"));
    Add("decimal 3.5", VDecimal(L"3.5"));
    Add("decimal 1e20", VDecimal(L"100000000000000000000"));
    Add("array of variants", VArrayOf({VInt(1), VInt(2)}));
    Add("array of one variant", VArrayOf({VInt(12)}));
    Add("array, empty", VArrayOf({}));
    Add("void", VRaw(VT_VOID));
    Add("no such type", VRaw(VARTYPE(0x0777)));

    RefText = SysAllocString(L"34");
    RefCurrency.int64 = 65000;  // 6.5
    RefNan = nan;
    RefNumberText.vt = VT_BSTR;
    RefNumberText.bstrVal = SysAllocString(L"21");
    RefWordText.vt = VT_BSTR;
    RefWordText.bstrVal = SysAllocString(L"слово");
    RefDouble.vt = VT_R8;
    RefDouble.dblVal = 3.5;
    RefList.vt = VT_DISPATCH;
    RefList.pdispVal = &list;
    // RefList holds its own reference, which the destructor's VariantClear gives back.
    list.AddRef();
    RefNested.vt = VT_BYREF | VT_I4;
    RefNested.plVal = &RefLong;
    RefNestedNothing.vt = VT_BYREF | VT_I4;
    RefNestedNothing.plVal = nullptr;
    RefNestedVariant.vt = VT_BYREF | VT_VARIANT;
    RefNestedVariant.pvarVal = &RefNumberText;
    Add("by-ref I4 13", VRef(VT_I4, &RefLong));
    Add("by-ref R8 2.5", VRef(VT_R8, &RefHalf));
    Add("by-ref R8 NaN", VRef(VT_R8, &RefNan));
    Add("by-ref CY 6.5", VRef(VT_CY, &RefCurrency));
    Add("by-ref text 34", VRef(VT_BSTR, &RefText));
    Add("by-ref variant: text 21", VRef(VT_VARIANT, &RefNumberText));
    Add("by-ref variant: a word", VRef(VT_VARIANT, &RefWordText));
    Add("by-ref variant: R8 3.5", VRef(VT_VARIANT, &RefDouble));
    Add("by-ref variant: a value list", VRef(VT_VARIANT, &RefList));
    Add("by-ref variant: by-ref I4", VRef(VT_VARIANT, &RefNested));
    Add("by-ref variant: by-ref I4 to nothing", VRef(VT_VARIANT, &RefNestedNothing));
    Add("by-ref variant: by-ref variant", VRef(VT_VARIANT, &RefNestedVariant));
    Add("by-ref I4 to nothing", VRef(VT_I4, nullptr));
    Add("by-ref R8 to nothing", VRef(VT_R8, nullptr));
    Add("by-ref text to nothing", VRef(VT_BSTR, nullptr));
    Add("by-ref variant to nothing", VRef(VT_VARIANT, nullptr));
}

// Moves ownership by hand: the bits are copied into the row, then VariantInit resets the parameter
// without freeing anything. VariantClear there would free the string or release the object the row
// has just taken over.
void TValueTable::Add(const std::string& label, TVariant value) {
    Table.emplace_back();
    Table.back().Label = label;
    Table.back().Value.Ref() = value.Ref();  // bit for bit
    VariantInit(&value.Ref());               // the row owns what it held now
}

TValueTable::~TValueTable() {
    Table.clear();  // the rows point at the targets below
    SysFreeString(RefText);
    VariantClear(&RefNumberText);
    VariantClear(&RefWordText);
    VariantClear(&RefDouble);
    // The three nested variants are not cleared, because they hold only borrowed addresses.
    VariantClear(&RefList);
}

std::vector<LONG> TValueTable::OutsideReferences() const {
    std::vector<LONG> refs;
    for (const THostDispatch* o : HostObjects)
        refs.push_back(o->Refs().Outside());
    return refs;
}

// Doubling turns 2.5 and 3.5 into the whole numbers 5 and 7, so the halves survive the cast to an
// integer. NaN never equals itself and is recorded as a yes or no. An untouched table starts with
// 13|5|1|fde8.
std::wstring TValueTable::TargetsText() const {
    return std::to_wstring(RefLong) + L"|" + HexOf(int64_t(RefHalf * 2)) + L"|" + std::to_wstring(std::isnan(RefNan)) +
           L"|" + HexOf(RefCurrency.int64) + L"|" + BstrText(RefText) + L"|" + std::to_wstring(RefNumberText.vt) +
           BstrText(RefNumberText.bstrVal) + L"|" + std::to_wstring(RefWordText.vt) + BstrText(RefWordText.bstrVal) +
           L"|" + std::to_wstring(RefDouble.vt) + HexOf(int64_t(RefDouble.dblVal * 2)) + L"|" +
           std::to_wstring(RefList.vt) + L"|" + std::to_wstring(RefNested.vt);
}


