/*
 * Packs C++ values into variants and safe arrays, and reads them back. The builders set the type
 * tag together with the matching union member; the readers convert into a temporary, so the
 * caller's variant keeps its type and value. Array access goes by offsets from the lower bound,
 * whatever that bound is.
 */
#include "Variants.h"
#include <climits>

TSafeArray TSafeArray::OfVariants(const std::vector<TVariant>& values) {
    TSafeArray r(SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(values.size())));
    // If the array could not be created, the loop is skipped and the result holds null, which
    // Count reports as 0.
    for (LONG i = 0; r.A && i < static_cast<LONG>(values.size()); ++i)
        SafeArrayPutElement(r.A, &i, const_cast<VARIANT*>(values[i].Ptr()));  // copies the value
    return r;
}

TVariant TSafeArray::Element(LONG i) const {
    TVariant v;
    if (A) {
        LONG lower = 0, upper = -1;
        SafeArrayGetLBound(A, 1, &lower);
        SafeArrayGetUBound(A, 1, &upper);
        // With bounds 1..3, i = 0 reads index 1, and i = 3 gives 4, past the end, so v stays
        // empty.
        LONG at = lower + i;
        if (at <= upper) SafeArrayGetElement(A, &at, &v);
    }
    return v;
}

LONG TSafeArray::Count() const {
    if (!A) return 0;
    // These starting bounds make the count 0 if the bounds cannot be read.
    LONG lower = 0, upper = -1;
    SafeArrayGetLBound(A, 1, &lower);
    SafeArrayGetUBound(A, 1, &upper);
    return upper - lower + 1;
}

TVariant VInt(LONG value) {
    TVariant v;
    v.Ref().vt = VT_I4;
    v.Ref().lVal = value;
    return v;
}
TVariant VDouble(double value) {
    TVariant v;
    v.Ref().vt = VT_R8;
    v.Ref().dblVal = value;
    return v;
}
TVariant VCurrency(double value) {
    TVariant v;
    v.Ref().vt = VT_CY;
    VarCyFromR8(value, &v.Ref().cyVal);
    return v;
}
TVariant VI8(LONGLONG value) {
    TVariant v;
    v.Ref().vt = VT_I8;
    v.Ref().llVal = value;
    return v;
}
TVariant VText(const std::wstring& text) {
    TVariant v;
    v.Ref().vt = VT_BSTR;
    // The length is passed along, so embedded null characters survive.
    v.Ref().bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return v;
}
TVariant VDate(DATE value) {
    TVariant v;
    v.Ref().vt = VT_DATE;
    v.Ref().date = value;
    return v;
}
TVariant VBool(bool value) {
    TVariant v;
    v.Ref().vt = VT_BOOL;
    v.Ref().boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}
TVariant VNull() {
    TVariant v;
    v.Ref().vt = VT_NULL;
    return v;
}
TVariant VEmpty() { return TVariant(); }
TVariant VDispatch(IDispatch* object) {
    TVariant v;
    v.Ref().vt = VT_DISPATCH;
    v.Ref().pdispVal = object;
    // The variant's own reference, to be given up when it is cleared.
    if (object) object->AddRef();
    return v;
}
TVariant VByRef(VARIANT* target) {
    TVariant v;
    v.Ref().vt = VT_VARIANT | VT_BYREF;
    // Only the address is stored: target must outlive the variant.
    v.Ref().pvarVal = target;
    return v;
}

std::wstring VariantText(const VARIANT& value) {
    TVariant t;
    if (FAILED(VariantChangeType(&t, const_cast<VARIANT*>(&value), 0, VT_BSTR))) return std::wstring();
    return BstrText(t.Ref().bstrVal);
}

LONG VariantInt(const VARIANT& value, LONG otherwise) {
    TVariant t;
    // An empty variant converts to 0, so `otherwise` is not used for it; VT_NULL fails and gets
    // it.
    if (FAILED(VariantChangeType(&t, const_cast<VARIANT*>(&value), 0, VT_I4))) return otherwise;
    return t.Ref().lVal;
}

HRESULT ConversionToIntResult(const VARIANT& value) {
    TVariant t;
    return VariantChangeType(&t, const_cast<VARIANT*>(&value), 0, VT_I4);
}
