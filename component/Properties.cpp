// The 28 properties: which field each stands for, and how its value is converted on the way out
// and in. The decisions live in ValueConvert; here are the variant, locale and host edges.
//
// Every accessor runs on the host's main thread. The label format, the label parameters and the
// current weight are exchange buffers: their bytes are read and written under the session's
// DataLock, never while a host call is made.
//
// A value that cannot be converted to what a property needs (an object for a number or text, a
// null, text that is no number, a broken reference) leaves the field as it was and answers 0
// without a report: only the three refusals below reach the error log.
#include <cmath>
#include <optional>
#include <string>
#include <vector>
#include "Properties.h"
#include "../base/AddInLib.h"
#include "../scale_link/ScaleComPort.h"
#include "../tray/TrayIcon.h"
#include "../scale_data/OemText.h"
#include "../scale_data/ValueConvert.h"
#include "ValueLists.h"
#include "VariantConvert.h"

namespace {

const char* const BadGoodsNumber = " Недопустимый номер товара.";
const char* const BadLabelFormat = "Неверный формат этикетки";
const char* const NotAValueList = "В это свойство необходимо передавать список значений";

// ---- Values on the way in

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

// The price field: integers are multiplied as integers, currency exactly, everything else
// (text included) is read as a floating-point number first.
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

std::optional<TShelfLife> ToShelfLife(const VARIANT& value) {
    if (const auto text = ToText(value))
        if (const auto date = ParseShelfLifeDate(*text, UserShortDate(), CurrentYear())) return date;
    if (const auto n = ToInteger(value)) return ShelfLifeFromNumber(*n);
    return std::nullopt;
}

// The host object a write of Информация was given, read through one level of reference.
// False when the value is not an object.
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

// ---- Fields

// The byte of LabelParams that properties 13..18 stand for.
uint8_t* LabelParamByte(TLabelParams& params, long index) {
    switch (index) {
    case propDepartment: return &params.Department;
    case propPieceDepartment: return &params.PieceDepartment;
    case propBarcodeType: return &params.BarcodeType;
    case propPrintDate: return &params.PrintDate;
    case propPrintPrice: return &params.PrintPrice;
    case propPrintMark: return &params.PrintMark;
    default: return nullptr;
    }
}

// A text property's field: where it is, how wide, and whether it is an exchange buffer.
struct TTextField {
    char* Field = nullptr;
    int Width = 0;
    bool ExchangeBuffer = false;
};

TTextField TextFieldOf(TComponentData& c, long index) {
    TLabelParams& p = c.LabelParams;
    switch (index) {
    case propName1: return {c.CurrentGoods.Name1, NameWidth, false};
    case propName2: return {c.CurrentGoods.Name2, NameWidth, false};
    case propMarkText: return {p.MarkText, MarkTextWidth, true};
    case propAdvert1: return {p.Advert1, NameWidth, true};
    case propAdvert2: return {p.Advert2, NameWidth, true};
    case propEmptyName1: return {p.EmptyName1, NameWidth, true};
    case propEmptyName2: return {p.EmptyName2, NameWidth, true};
    default: return {};
    }
}

// Holds the session's DataLock for the bytes of an exchange buffer; nothing for other fields.
class TBufferLock {
public:
    TBufferLock(TComponentData& c, bool exchangeBuffer)
        : Cs(exchangeBuffer && c.Session ? c.Session->DataLock.get() : nullptr) {
        if (Cs) Cs->Enter();
    }
    ~TBufferLock() {
        if (Cs) Cs->Leave();
    }
    TBufferLock(const TBufferLock&) = delete;
    TBufferLock& operator=(const TBufferLock&) = delete;

private:
    TCriticalSection* Cs;
};

}  // namespace

void UpdateInfoLineCount(TComponentData& data) {
    TLabelFormat format;
    {
        TBufferLock lock(data, true);
        format = data.LabelFormat;
    }
    if (const auto count = InfoLineCountFor(format)) data.InfoLineCount = *count;
}

int TProperties::Get(long index, VARIANT* value) {
    TComponentData& d = Data;
    if (!value || !d.Session) return 1;
    try {
        switch (index) {
        case propPortNumber: PutInteger(value, d.Session->Port->PortNumber); return 0;
        case propScaleNumber: PutInteger(value, d.ScaleNumber); return 0;
        case propGoodsNumber: PutInteger(value, d.CurrentGoods.Number); return 0;
        case propKind: PutInteger(value, d.CurrentGoods.Kind); return 0;
        case propGroupCode: PutInteger(value, d.CurrentGoods.GroupCode); return 0;
        case propCode: PutInteger(value, d.CurrentGoods.Code); return 0;
        case propPrice: PutDouble(value, PriceToDouble(d.CurrentGoods.Price)); return 0;
        case propTare: PutInteger(value, d.CurrentGoods.Tare); return 0;
        case propShelfLife: {
            const TShelfLifeReading reading = ReadShelfLife(d.CurrentGoods.ShelfLife);
            if (reading.IsDate)
                PutText(value, reading.Text);
            else
                PutInteger(value, reading.Number);
            return 0;
        }
        case propName1:
        case propName2:
        case propMarkText:
        case propAdvert1:
        case propAdvert2:
        case propEmptyName1:
        case propEmptyName2: {
            const TTextField f = TextFieldOf(d, index);
            std::string text;
            {
                TBufferLock lock(d, f.ExchangeBuffer);
                text = OemFieldToText(f.Field, f.Width);
            }
            PutText(value, text);
            return 0;
        }
        case propIconStyle: PutInteger(value, d.IconStyle); return 0;
        case propLabelFormat: {
            TLabelFormat format;
            {
                TBufferLock lock(d, true);
                format = d.LabelFormat;
            }
            PutText(value, FormatLabelFormat(format));
            return 0;
        }
        case propDepartment:
        case propPieceDepartment:
        case propBarcodeType:
        case propPrintDate:
        case propPrintPrice:
        case propPrintMark: {
            uint8_t byte;
            {
                TBufferLock lock(d, true);
                byte = *LabelParamByte(d.LabelParams, index);
            }
            PutInteger(value, byte);
            return 0;
        }
        case propInformation: {
            // A new list for every read; the component keeps no reference to it. The lines are
            // copied before any host call: one may end the session (Done), and an application
            // object read then is empty, so the list cannot be made and the read fails.
            const std::vector<std::string> lines = *d.Session->InfoLines;
            TVariant app = Host.AppObject();
            TVariant list = CreateValueList(*app.Ptr());
            for (const std::string& line : lines)
                AddListValue(*list.Ptr(), line);
            return FAILED(VariantCopy(value, const_cast<VARIANT*>(list.Ptr()))) ? 1 : 0;
        }
        case propTotal: PutInteger(value, int32_t(d.CurrentGoods.Total.Total.Get())); return 0;
        case propCurrentWeight: {
            uint32_t weight;
            {
                TBufferLock lock(d, true);
                weight = d.CurrentWeight.Weight.Get();
            }
            PutInteger(value, int32_t(weight));
            return 0;
        }
        case propTip: PutText(value, d.Session->TrayIcon->GetTip()); return 0;
        default: return 1;
        }
    } catch (...) {
        // A host list that could not be built or filled: the read fails, nothing is reported.
        VariantClear(value);
        return 1;
    }
}

int TProperties::Set(long index, VARIANT* value) {
    TComponentData& d = Data;
    if (!value || !d.Session) return 1;
    try {
        switch (index) {
        case propScaleNumber:
            if (const auto n = ToInteger(*value)) d.ScaleNumber = ScaleNumberFrom(*n);
            return 0;
        case propGoodsNumber:
            if (const auto n = ToInteger(*value)) {
                if (const auto number = GoodsNumberFrom(*n))
                    d.CurrentGoods.Number = *number;
                else
                    Host.ReportError(BadGoodsNumber);
            }
            return 0;
        case propKind:
            if (const auto n = ToInteger(*value)) d.CurrentGoods.Kind = uint8_t(*n);
            return 0;
        case propGroupCode:
            if (const auto n = ToInteger(*value)) d.CurrentGoods.GroupCode = uint8_t(*n);
            return 0;
        case propCode:
            if (const auto n = ToInteger(*value)) d.CurrentGoods.Code = *n;
            return 0;
        case propPrice:
            if (const auto field = ToPrice(*value)) d.CurrentGoods.Price = *field;
            return 0;
        case propTare:
            if (const auto n = ToInteger(*value)) d.CurrentGoods.Tare = uint16_t(*n);
            return 0;
        case propShelfLife:
            if (const auto life = ToShelfLife(*value)) d.CurrentGoods.ShelfLife = *life;
            return 0;
        case propName1:
        case propName2:
        case propMarkText:
        case propAdvert1:
        case propAdvert2:
        case propEmptyName1:
        case propEmptyName2:
            if (const auto text = ToText(*value)) {
                const TTextField f = TextFieldOf(d, index);
                TBufferLock lock(d, f.ExchangeBuffer);
                TextToOemField(*text, f.Field, f.Width);
            }
            return 0;
        case propIconStyle:
            if (const auto n = ToInteger(*value))
                if (const auto style = IconStyleFrom(*n)) d.IconStyle = *style;
            return 0;
        case propLabelFormat:
            if (const auto text = ToText(*value)) {
                if (const auto format = ParseLabelFormat(*text)) {
                    TBufferLock lock(d, true);
                    d.LabelFormat = *format;
                } else {
                    Host.ReportError(BadLabelFormat);
                }
            }
            UpdateInfoLineCount(d);
            return 0;
        case propDepartment:
        case propPieceDepartment:
        case propBarcodeType:
        case propPrintDate:
        case propPrintPrice:
        case propPrintMark:
            if (const auto n = ToInteger(*value)) {
                TBufferLock lock(d, true);
                *LabelParamByte(d.LabelParams, index) = uint8_t(*n);
            }
            return 0;
        case propInformation: {
            TVariant list;
            if (!TakeObject(*value, list)) {
                Host.ReportError(NotAValueList);
                return 0;
            }
            // The lines are gathered first and kept only when every host call succeeded, so a
            // list that fails halfway leaves the old lines in place.
            std::vector<std::string> lines;
            try {
                for (int32_t i = 1; i <= d.InfoLineCount; ++i) {
                    const int32_t size = ListSize(*list.Ptr());
                    std::string line = i <= size ? ListValue(*list.Ptr(), i) : std::string();
                    if (line.size() > size_t(InfoLineWidth)) line.resize(InfoLineWidth);
                    lines.push_back(std::move(line));
                }
            } catch (...) {
                Host.ReportError(NotAValueList);
                return 0;
            }
            if (d.Session) d.Session->InfoLines->swap(lines);  // the host's calls may have ended it
            return 0;
        }
        case propTip:
            if (const auto text = ToText(*value)) d.Session->TrayIcon->SetTip(*text);
            return 0;
        default: return 1;  // НомерПорта, ИтоговыйВес, ТекущийВес and unknown numbers are not writable
        }
    } catch (...) {
        return 0;  // e.g. no memory for a text: the field is as the failed step left it
    }
}
