/*
 * Turns a VARIANT into a 32-bit integer, ANSI text or a double. The integer path converts the
 * numeric types itself and keeps the low 32 bits of a value that does not fit; the rest, strings
 * among them, go to VariantChangeTypeEx under the user's locale, as text and double do at once. An
 * output is written only on success.
 */
#include "VariantConvert.h"
#include <cmath>
#include "AddInLib.h"
#include "Owners.h"

int32_t RoundToInt32(double value) {
    if (!std::isfinite(value)) return 0;
    double r = std::nearbyint(value);  // the default rounding mode rounds halves to even
    // Low 32 bits of a value that may be far outside the 32-bit range, without overflow.
    double wrapped = std::fmod(r, 4294967296.0);
    // fmod keeps the sign of r, and a negative double must not be cast to unsigned: -1 becomes
    // 4294967295 here, which the casts turn back into -1.
    if (wrapped < 0) wrapped += 4294967296.0;
    return int32_t(uint32_t(wrapped));
}

namespace {

// Currency is a 64-bit count of ten-thousandths: round to whole units, halves to even.
int32_t RoundCurrency(LONGLONG units) {
    LONGLONG whole = units / 10000;
    LONGLONG rest = units % 10000;
    // Division truncates toward zero, so a negative remainder is moved to the unit below: -15000
    // (-1.5) gives -1 and -5000, then -2 and 5000; -2 is even and stays.
    if (rest < 0) { rest += 10000; whole -= 1; }
    if (rest > 5000 || (rest == 5000 && (whole & 1))) whole += 1;
    return int32_t(uint32_t(uint64_t(whole)));
}

}  // namespace

HRESULT VariantToInt32(const VARIANT& source, int32_t& value) {
    TVariant direct;
    // Follows a by-reference variant to its value, so the switch needs only the plain types.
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
    case VT_I8: value = int32_t(uint32_t(uint64_t(v.llVal))); return S_OK;
    case VT_UI8: value = int32_t(uint32_t(v.ullVal)); return S_OK;
    case VT_R4: value = RoundToInt32(v.fltVal); return S_OK;
    case VT_R8: value = RoundToInt32(v.dblVal); return S_OK;
    case VT_CY: value = RoundCurrency(v.cyVal.int64); return S_OK;
    default: break;
    }
    TVariant converted;
    hr = VariantChangeTypeEx(&converted, &direct, LOCALE_USER_DEFAULT, 0, VT_I4);
    if (FAILED(hr)) return hr;
    value = converted.Ptr()->lVal;
    return S_OK;
}

HRESULT VariantToText(const VARIANT& source, std::string& text) {
    TVariant converted;
    HRESULT hr = VariantChangeTypeEx(&converted, const_cast<VARIANT*>(&source), LOCALE_USER_DEFAULT, 0, VT_BSTR);
    if (FAILED(hr)) return hr;
    BSTR b = converted.Ptr()->bstrVal;
    text = WideToAnsi(b, SysStringLen(b));
    return S_OK;
}

HRESULT VariantToDouble(const VARIANT& source, double& value) {
    TVariant converted;
    HRESULT hr = VariantChangeTypeEx(&converted, const_cast<VARIANT*>(&source), LOCALE_USER_DEFAULT, 0, VT_R8);
    if (FAILED(hr)) return hr;
    value = converted.Ptr()->dblVal;
    return S_OK;
}
