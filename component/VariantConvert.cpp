/*
 * Reads host variants as a 32-bit integer, a double, ANSI text or a port name, and answers an
 * HRESULT. Each converter passes its source through CheckReference before the variant library sees
 * it, then works on a TVariant of its own, so the host's variant is not changed. Integers take the
 * most care: numeric types are converted here, and the rest go to the system conversion with the
 * user's locale.
 */
#include "VariantConvert.h"
#include "NamedPort.h"
#include <cmath>
#include <optional>
#include "AddInLib.h"
#include "Owners.h"
#include "ValueConvert.h"

namespace {

// Floating-point values round to the nearest integer, halves to even; a value with no integer
// (not a number, infinite) is a failed conversion.
HRESULT RoundedDouble(double v, int32_t& value) {
    std::optional<int32_t> rounded = RoundHalfEven(v);
    if (!rounded) return DISP_E_OVERFLOW;
    value = *rounded;
    return S_OK;
}

}  // namespace

HRESULT CheckReference(const VARIANT& v) {
    if ((v.vt & VT_BYREF) == 0) return S_OK;
    if (v.byref == nullptr) return E_POINTER;
    // One level of reference is allowed: a variant reference to a plain value passes, a reference
    // to a reference does not.
    if (v.vt == (VT_BYREF | VT_VARIANT) && (v.pvarVal->vt & VT_BYREF) != 0) return E_INVALIDARG;
    return S_OK;
}

HRESULT VariantToInt32(const VARIANT& source, int32_t& value) {
    if (HRESULT unsafe = CheckReference(source); FAILED(unsafe)) return unsafe;
    TVariant direct;
    HRESULT hr = VariantCopyInd(&direct, const_cast<VARIANT*>(&source));
    if (FAILED(hr)) return hr;
    const VARIANT& v = *direct.Ptr();
    switch (v.vt) {
    case VT_I1: value = v.cVal; return S_OK;
    case VT_UI1: value = v.bVal; return S_OK;
    case VT_I2: value = v.iVal; return S_OK;
    case VT_UI2: value = v.uiVal; return S_OK;
    case VT_I4: value = v.lVal; return S_OK;
    case VT_UI4: value = int32_t(v.ulVal); return S_OK;
    case VT_INT: value = v.intVal; return S_OK;
    case VT_UINT: value = int32_t(v.uintVal); return S_OK;
    // Goes through unsigned types so that only the low 32 bits remain: 0x100000005 gives 5.
    case VT_I8: value = int32_t(uint32_t(uint64_t(v.llVal))); return S_OK;
    case VT_UI8: value = int32_t(uint32_t(v.ullVal)); return S_OK;
    case VT_R4: return RoundedDouble(v.fltVal, value);
    case VT_R8: return RoundedDouble(v.dblVal, value);
    case VT_CY: value = RoundCurrencyHalfEven(v.cyVal.int64); return S_OK;
    // The variant library turns a date that is no number into the largest integer.
    case VT_DATE:
        if (!std::isfinite(v.date)) return DISP_E_OVERFLOW;
        break;
    default: break;
    }
    // Text, booleans and finite dates end up here. The result lands in a separate variant, so
    // value stays untouched when the conversion fails.
    TVariant converted;
    hr = VariantChangeTypeEx(&converted, &direct, LOCALE_USER_DEFAULT, 0, VT_I4);
    if (FAILED(hr)) return hr;
    value = converted.Ptr()->lVal;
    return S_OK;
}

HRESULT VariantToText(const VARIANT& source, std::string& text) {
    if (HRESULT unsafe = CheckReference(source); FAILED(unsafe)) return unsafe;
    TVariant converted;
    HRESULT hr = VariantChangeTypeEx(&converted, const_cast<VARIANT*>(&source), LOCALE_USER_DEFAULT, 0, VT_BSTR);
    if (FAILED(hr)) return hr;
    BSTR b = converted.Ptr()->bstrVal;
    // The length comes from the BSTR itself; a null BSTR counts as empty text, with length 0.
    text = WideToAnsi(b, SysStringLen(b));
    return S_OK;
}

HRESULT VariantToDouble(const VARIANT& source, double& value) {
    if (HRESULT unsafe = CheckReference(source); FAILED(unsafe)) return unsafe;
    TVariant converted;
    HRESULT hr = VariantChangeTypeEx(&converted, const_cast<VARIANT*>(&source), LOCALE_USER_DEFAULT, 0, VT_R8);
    if (FAILED(hr)) return hr;
    value = converted.Ptr()->dblVal;
    return S_OK;
}

HRESULT VariantToPortName(const VARIANT& source, std::string& name) {
    name.clear();
    if (HRESULT unsafe = CheckReference(source); FAILED(unsafe)) return unsafe;
    TVariant direct;
    HRESULT hr = VariantCopyInd(&direct, const_cast<VARIANT*>(&source));
    // A value that is not text leaves here with S_OK and an empty name. Callers must therefore
    // test the name, not the HRESULT, to learn whether a port was named.
    if (FAILED(hr) || direct.Ptr()->vt != VT_BSTR) return hr;
    std::string text;
    hr = VariantToText(*direct.Ptr(), text);
    // Only a text that names a port: any other ("5", "12,5", "abc") is a number or fails as one,
    // as it always did.
    if (SUCCEEDED(hr) && IsPortName(text)) name = text;
    return hr;
}
