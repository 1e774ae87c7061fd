// The host's variants as the properties take and give them: read through one level of
// reference, converted with the user's locale, refused where no conversion should touch them.
#include "PropertyValues.h"
#include <cmath>
#include "AddInLib.h"
#include "ValueConvert.h"
#include "VariantConvert.h"

namespace {

// The value a script handed over, read through one level of reference. False for what no
// conversion should touch: a reference to nothing or to another reference, an array, a record,
// an object (converting one would call into it), a floating-point value with no nearest integer.
bool TakeScalar(const VARIANT& value, TVariant& direct) {
    if (FAILED(CheckReference(value))) return false;
    const VARIANT& shown = value.vt == (VT_BYREF | VT_VARIANT) ? *value.pvarVal : value;
    if ((shown.vt & VT_ARRAY) != 0) return false;
    switch (shown.vt & VT_TYPEMASK) {
    case VT_DISPATCH:
    case VT_UNKNOWN:
    case VT_RECORD: return false;
    default: break;
    }
    if (FAILED(VariantCopyInd(&direct, const_cast<VARIANT*>(&value)))) return false;
    const VARIANT& v = *direct.Ptr();
    switch (v.vt) {
    case VT_R4: return std::isfinite(v.fltVal);
    case VT_R8: return std::isfinite(v.dblVal);
    case VT_DATE: return std::isfinite(v.date);
    default: return (v.vt & (VT_BYREF | VT_ARRAY)) == 0;
    }
}

// The user's short date conventions and the current year, for reading a shelf-life date.
TShortDateLocale UserShortDate() {
    char format[80] = {};
    char separator[8] = {};
    TShortDateLocale locale;
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, format, sizeof format) > 0)
        locale.Order = DateOrderOf(format);
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDATE, separator, sizeof separator) > 0 && separator[0])
        locale.Separator = separator;
    return locale;
}

int CurrentYear() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return now.wYear;
}

}  // namespace

// ---- Values on the way in

std::optional<int32_t> ToInteger(const VARIANT& value) {
    TVariant direct;
    int32_t n = 0;
    if (!TakeScalar(value, direct) || FAILED(VariantToInt32(*direct.Ptr(), n))) return std::nullopt;
    return n;
}

std::optional<std::string> ToText(const VARIANT& value) {
    TVariant direct;
    std::string text;
    if (!TakeScalar(value, direct) || FAILED(VariantToText(*direct.Ptr(), text))) return std::nullopt;
    return text;
}

std::optional<uint32_t> ToPrice(const VARIANT& value) {
    TVariant direct;
    if (!TakeScalar(value, direct)) return std::nullopt;
    const VARIANT& v = *direct.Ptr();
    switch (v.vt) {
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_I8:
    case VT_UI8: {
        int32_t n = 0;
        if (FAILED(VariantToInt32(v, n))) return std::nullopt;
        return PriceFromInteger(n);
    }
    case VT_CY: return PriceFromCurrency(v.cyVal.int64);
    case VT_R4: return PriceFromDouble(v.fltVal);
    default: {
        double d = 0;
        if (FAILED(VariantToDouble(v, d))) return std::nullopt;
        return PriceFromDouble(d);
    }
    }
}

std::optional<TShelfLife> ToShelfLife(const VARIANT& value) {
    if (const auto text = ToText(value))
        if (const auto date = ParseShelfLifeDate(*text, UserShortDate(), CurrentYear())) return date;
    if (const auto n = ToInteger(value)) return ShelfLifeFromNumber(*n);
    return std::nullopt;
}

bool TakeObject(const VARIANT& value, TVariant& object) {
    const VARIANT* v = &value;
    if (v->vt == (VT_BYREF | VT_VARIANT)) {
        if (!v->pvarVal) return false;
        v = v->pvarVal;
    }
    IDispatch* dispatch = nullptr;
    if (v->vt == VT_DISPATCH)
        dispatch = v->pdispVal;
    else if (v->vt == (VT_BYREF | VT_DISPATCH) && v->ppdispVal)
        dispatch = *v->ppdispVal;
    if (!dispatch) return false;
    dispatch->AddRef();
    object.Ref().vt = VT_DISPATCH;
    object.Ref().pdispVal = dispatch;
    return true;
}

// ---- Values on the way out

void PutInteger(VARIANT* value, int32_t n) {
    value->vt = VT_I4;
    value->lVal = n;
}

void PutDouble(VARIANT* value, double d) {
    value->vt = VT_R8;
    value->dblVal = d;
}

void PutText(VARIANT* value, const std::string& text) {
    TBstr b = AnsiToBstr(text);
    value->vt = VT_BSTR;
    value->bstrVal = b.Release();
}

