// The properties: one table of what each stands for (its field, width, conversion and whether a
// script may write it), and one reading and one writing of each conversion. The decisions live
// in ValueConvert; here are the variant, locale and host edges.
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

// An integer field of 1, 2 or 4 bytes: 1 and 2 are unsigned, 4 signed; a write keeps the low bytes.
int32_t ReadInteger(const void* field, uint8_t width) {
    switch (width) {
    case 1: return *static_cast<const uint8_t*>(field);
    case 2: return *static_cast<const uint16_t*>(field);
    default: return *static_cast<const int32_t*>(field);
    }
}

void WriteInteger(void* field, uint8_t width, int32_t n) {
    switch (width) {
    case 1: *static_cast<uint8_t*>(field) = uint8_t(n); break;
    case 2: *static_cast<uint16_t*>(field) = uint16_t(n); break;
    default: *static_cast<int32_t*>(field) = n; break;
    }
}

// The field of a row: where the property's value lives in the component's state.
#define FIELD(expression) [](TComponentData& c) -> void* { return &(expression); }
#define NO_FIELD [](TComponentData&) -> void* { return nullptr; }

using C = TPropertyConversion;
constexpr bool W = true;       // a script may write it
constexpr bool R = false;      // read only
constexpr bool Buffer = true;  // an exchange buffer: read and written under the data lock

}  // namespace

// The rows stand in the order the host addresses the properties by: name, field, width,
// conversion, written by scripts or read only, exchange buffer.
const TPropertyRow PropertyTable[] = {
    {"НомерПорта", FIELD(c.Session->Port->PortNumber), 4, C::Integer, R, false},
    {"НомерВесов", FIELD(c.ScaleNumber), 1, C::ScaleNumber, W, Buffer},  // a transfer's thread reads it
    {"НомерТовара", FIELD(c.CurrentGoods.Number), 2, C::GoodsNumber, W, false},
    {"ВидТовара", FIELD(c.CurrentGoods.Kind), 1, C::Integer, W, false},
    {"ГрупповойКод", FIELD(c.CurrentGoods.GroupCode), 1, C::Integer, W, false},
    {"КодТовара", FIELD(c.CurrentGoods.Code), 4, C::Integer, W, false},
    {"ЦенаТовара", FIELD(c.CurrentGoods.Price), 4, C::Price, W, false},
    {"МассаТары", FIELD(c.CurrentGoods.Tare), 2, C::Integer, W, false},
    {"СрокГодности", FIELD(c.CurrentGoods.ShelfLife), 0, C::ShelfLife, W, false},
    {"Наименование1", FIELD(c.CurrentGoods.Name1), NameWidth, C::Text, W, false},
    {"Наименование2", FIELD(c.CurrentGoods.Name2), NameWidth, C::Text, W, false},
    {"ОтображатьИконку", FIELD(c.IconStyle), 1, C::IconStyle, W, false},
    {"ФорматЭтикетки", FIELD(c.LabelFormat), 0, C::LabelFormat, W, Buffer},
    {"НомерОтдела", FIELD(c.LabelParams.Department), 1, C::Integer, W, Buffer},
    {"НомерОтделаШтучного", FIELD(c.LabelParams.PieceDepartment), 1, C::Integer, W, Buffer},
    {"ТипШтриховогоКода", FIELD(c.LabelParams.BarcodeType), 1, C::Integer, W, Buffer},
    {"ПечататьДату", FIELD(c.LabelParams.PrintDate), 1, C::Integer, W, Buffer},
    {"ПечататьЦену", FIELD(c.LabelParams.PrintPrice), 1, C::Integer, W, Buffer},
    {"ПечататьЗнакСертификации", FIELD(c.LabelParams.PrintMark), 1, C::Integer, W, Buffer},
    {"ТекстПодЗнаком", FIELD(c.LabelParams.MarkText), MarkTextWidth, C::Text, W, Buffer},
    {"Рекламная1", FIELD(c.LabelParams.Advert1), NameWidth, C::Text, W, Buffer},
    {"Рекламная2", FIELD(c.LabelParams.Advert2), NameWidth, C::Text, W, Buffer},
    {"НаименованиеПустогоТовара1", FIELD(c.LabelParams.EmptyName1), NameWidth, C::Text, W, Buffer},
    {"НаименованиеПустогоТовара2", FIELD(c.LabelParams.EmptyName2), NameWidth, C::Text, W, Buffer},
    {"Информация", NO_FIELD, 0, C::Information, W, false},
    {"ИтоговыйВес", FIELD(c.CurrentGoods.Total.Total), 3, C::UInt24, R, false},
    {"ТекущийВес", FIELD(c.CurrentWeight.Weight), 3, C::UInt24, R, Buffer},
    {"Подсказка", NO_FIELD, 0, C::Tip, W, false},
};
const long PropertyCount = long(sizeof(PropertyTable) / sizeof(PropertyTable[0]));

#undef FIELD
#undef NO_FIELD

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
    if (!value || !d.Session || index < 0 || index >= PropertyCount) return 1;
    const TPropertyRow& row = PropertyTable[index];
    try {
        void* field = row.Field(d);
        switch (row.Conversion) {
        case C::Integer:
        case C::ScaleNumber:
        case C::GoodsNumber:
        case C::IconStyle: {
            int32_t n;
            {
                TBufferLock lock(d, row.ExchangeBuffer);
                n = ReadInteger(field, row.Width);
            }
            PutInteger(value, n);
            return 0;
        }
        case C::UInt24: {
            uint32_t n;
            {
                TBufferLock lock(d, row.ExchangeBuffer);
                n = static_cast<const TUInt24*>(field)->Get();
            }
            PutInteger(value, int32_t(n));
            return 0;
        }
        case C::Price: PutDouble(value, PriceToDouble(*static_cast<const uint32_t*>(field))); return 0;
        case C::ShelfLife: {
            const TShelfLifeReading reading = ReadShelfLife(*static_cast<const TShelfLife*>(field));
            if (reading.IsDate)
                PutText(value, reading.Text);
            else
                PutInteger(value, reading.Number);
            return 0;
        }
        case C::Text: {
            std::string text;
            {
                TBufferLock lock(d, row.ExchangeBuffer);
                text = OemFieldToText(static_cast<const char*>(field), row.Width);
            }
            PutText(value, text);
            return 0;
        }
        case C::LabelFormat: {
            TLabelFormat format;
            {
                TBufferLock lock(d, row.ExchangeBuffer);
                format = *static_cast<const TLabelFormat*>(field);
            }
            PutText(value, FormatLabelFormat(format));
            return 0;
        }
        case C::Information: {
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
        case C::Tip: PutText(value, d.Session->TrayIcon->GetTip()); return 0;
        }
        return 1;
    } catch (...) {
        // A host list that could not be built or filled: the read fails, nothing is reported.
        VariantClear(value);
        return 1;
    }
}

int TProperties::Set(long index, VARIANT* value) {
    TComponentData& d = Data;
    if (!value || !d.Session || index < 0 || index >= PropertyCount) return 1;
    const TPropertyRow& row = PropertyTable[index];
    if (!row.Writable) return 1;  // НомерПорта, ИтоговыйВес, ТекущийВес
    try {
        void* field = row.Field(d);
        switch (row.Conversion) {
        case C::Integer:
            if (const auto n = ToInteger(*value)) {
                TBufferLock lock(d, row.ExchangeBuffer);
                WriteInteger(field, row.Width, *n);
            }
            return 0;
        case C::ScaleNumber:
            if (const auto n = ToInteger(*value)) {
                TBufferLock lock(d, row.ExchangeBuffer);
                WriteInteger(field, row.Width, ScaleNumberFrom(*n));
            }
            return 0;
        case C::GoodsNumber:
            if (const auto n = ToInteger(*value)) {
                if (const auto number = GoodsNumberFrom(*n))
                    WriteInteger(field, row.Width, *number);
                else
                    Host.ReportError(BadGoodsNumber);
            }
            return 0;
        case C::IconStyle:
            if (const auto n = ToInteger(*value))
                if (const auto style = IconStyleFrom(*n)) WriteInteger(field, row.Width, *style);
            return 0;
        case C::UInt24: return 1;  // read only: the scale's counts
        case C::Price:
            if (const auto price = ToPrice(*value)) *static_cast<uint32_t*>(field) = *price;
            return 0;
        case C::ShelfLife:
            if (const auto life = ToShelfLife(*value)) *static_cast<TShelfLife*>(field) = *life;
            return 0;
        case C::Text:
            if (const auto text = ToText(*value)) {
                TBufferLock lock(d, row.ExchangeBuffer);
                TextToOemField(*text, static_cast<char*>(field), row.Width);
            }
            return 0;
        case C::LabelFormat:
            if (const auto text = ToText(*value)) {
                if (const auto format = ParseLabelFormat(*text)) {
                    TBufferLock lock(d, row.ExchangeBuffer);
                    *static_cast<TLabelFormat*>(field) = *format;
                } else {
                    Host.ReportError(BadLabelFormat);
                }
            }
            UpdateInfoLineCount(d);
            return 0;
        case C::Information: {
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
        case C::Tip:
            if (const auto text = ToText(*value)) d.Session->TrayIcon->SetTip(*text);
            return 0;
        }
        return 1;
    } catch (...) {
        return 0;  // e.g. no memory for a text: the field is as the failed step left it
    }
}
