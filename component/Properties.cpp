// The properties: one table of what each stands for (its field, width, conversion and whether a
// script may write it), and one reading and one writing of each conversion. The decisions live
// in ValueConvert and the variants' edges in PropertyValues; here are the fields and the host.
//
// Every accessor runs on the host's main thread, the only thread that touches the component's
// data (an exchange carries copies of its records).
//
// A value that cannot be converted to what a property needs (an object for a number or text, a
// null, text that is no number, a broken reference) leaves the field as it was and answers 0
// without a report: only the four refusals below reach the error log.
#include <string>
#include <utility>
#include <vector>
#include "Properties.h"
#include "AddInLib.h"
#include "ScaleComPort.h"
#include "TrayIcon.h"
#include "OemText.h"
#include "ValueConvert.h"
#include "PropertyValues.h"
#include "ValueLists.h"

namespace {

const char* const BadGoodsNumber = " Недопустимый номер товара.";
const char* const BadLabelFormat = "Неверный формат этикетки";
const char* const NotAValueList = "В это свойство необходимо передавать список значений";
const char* const BadEventSource = " Недопустимый источник событий.";

// ---- Fields

// An integer field of 1, 2, 3 or 4 bytes: 1 and 2 are unsigned, 3 the scale's unsigned 24-bit
// count, 4 signed; a write keeps the low bytes.
int32_t ReadInteger(const void* field, uint8_t width) {
    switch (width) {
    case 1: return *static_cast<const uint8_t*>(field);
    case 2: return *static_cast<const uint16_t*>(field);
    case 3: return int32_t(static_cast<const TUInt24*>(field)->Get());
    default: return *static_cast<const int32_t*>(field);
    }
}

void WriteInteger(void* field, uint8_t width, int32_t n) {
    switch (width) {
    case 1: *static_cast<uint8_t*>(field) = uint8_t(n); break;
    case 2: *static_cast<uint16_t*>(field) = uint16_t(n); break;
    case 3: static_cast<TUInt24*>(field)->Set(uint32_t(n)); break;
    default: *static_cast<int32_t*>(field) = n; break;
    }
}

// The field of a row, a path in the component's state: where the property's value lives, and
// its size.
#define FIELD(path) \
    [](TComponentData& c) -> void* { return &c.path; }, uint8_t(sizeof(std::declval<TComponentData&>().path))
#define NO_FIELD [](TComponentData&) -> void* { return nullptr; }, 0

using C = TPropertyConversion;
constexpr bool W = true;       // a script may write it
constexpr bool R = false;      // read only

}  // namespace

// The rows stand in the order the host addresses the properties by: name, field and width,
// conversion, written by scripts or read only.
const TPropertyRow PropertyTable[] = {
    {"НомерПорта", NO_FIELD, C::PortNumber, R},
    {"НомерВесов", FIELD(ScaleNumber), C::ScaleNumber, W},
    {"НомерТовара", FIELD(CurrentGoods.Number), C::GoodsNumber, W},
    {"ВидТовара", FIELD(CurrentGoods.Kind), C::Integer, W},
    {"ГрупповойКод", FIELD(CurrentGoods.GroupCode), C::Integer, W},
    {"КодТовара", FIELD(CurrentGoods.Code), C::Integer, W},
    {"ЦенаТовара", FIELD(CurrentGoods.Price), C::Price, W},
    {"МассаТары", FIELD(CurrentGoods.Tare), C::Integer, W},
    {"СрокГодности", FIELD(CurrentGoods.ShelfLife), C::ShelfLife, W},
    {"Наименование1", FIELD(CurrentGoods.Name1), C::Text, W},
    {"Наименование2", FIELD(CurrentGoods.Name2), C::Text, W},
    {"ОтображатьИконку", FIELD(IconStyle), C::IconStyle, W},
    {"ФорматЭтикетки", FIELD(LabelFormat), C::LabelFormat, W},
    {"НомерОтдела", FIELD(LabelParams.Department), C::Integer, W},
    {"НомерОтделаШтучного", FIELD(LabelParams.PieceDepartment), C::Integer, W},
    {"ТипШтриховогоКода", FIELD(LabelParams.BarcodeType), C::Integer, W},
    {"ПечататьДату", FIELD(LabelParams.PrintDate), C::Integer, W},
    {"ПечататьЦену", FIELD(LabelParams.PrintPrice), C::Integer, W},
    {"ПечататьЗнакСертификации", FIELD(LabelParams.PrintMark), C::Integer, W},
    {"ТекстПодЗнаком", FIELD(LabelParams.MarkText), C::Text, W},
    {"Рекламная1", FIELD(LabelParams.Advert1), C::Text, W},
    {"Рекламная2", FIELD(LabelParams.Advert2), C::Text, W},
    {"НаименованиеПустогоТовара1", FIELD(LabelParams.EmptyName1), C::Text, W},
    {"НаименованиеПустогоТовара2", FIELD(LabelParams.EmptyName2), C::Text, W},
    {"Информация", NO_FIELD, C::Information, W},
    {"ИтоговыйВес", FIELD(CurrentGoods.Total.Total), C::Integer, R},
    {"ТекущийВес", FIELD(CurrentWeight.Weight), C::Integer, R},
    {"Подсказка", NO_FIELD, C::Tip, W},
    // After the first 28, so that their numbers stay as scripts and hosts know them.
    {"ИсточникСобытий", FIELD(EventSource), C::EventSource, W},
};
const long PropertyCount = long(sizeof(PropertyTable) / sizeof(PropertyTable[0]));

#undef FIELD
#undef NO_FIELD

void UpdateInfoLineCount(TComponentData& data) {
    TLabelFormat format;
    {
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
            PutInteger(value, ReadInteger(field, row.Width));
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
            PutText(value, OemFieldToText(static_cast<const char*>(field), row.Width));
            return 0;
        }
        case C::LabelFormat: {
            PutText(value, FormatLabelFormat(*static_cast<const TLabelFormat*>(field)));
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
        case C::EventSource: PutText(value, *static_cast<const std::string*>(field)); return 0;
        case C::PortNumber: PutInteger(value, d.Session->Port->PortNumber()); return 0;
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
                WriteInteger(field, row.Width, *n);
            }
            return 0;
        case C::ScaleNumber:
            if (const auto n = ToInteger(*value)) {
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
        case C::Price:
            if (const auto price = ToPrice(*value)) *static_cast<uint32_t*>(field) = *price;
            return 0;
        case C::ShelfLife:
            if (const auto life = ToShelfLife(*value)) *static_cast<TShelfLife*>(field) = *life;
            return 0;
        case C::Text:
            if (const auto text = ToText(*value)) {
                TextToOemField(*text, static_cast<char*>(field), row.Width);
            }
            return 0;
        case C::LabelFormat:
            if (const auto text = ToText(*value)) {
                if (const auto format = ParseLabelFormat(*text)) {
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
        case C::EventSource:
            if (const auto text = ToText(*value)) {
                if (const auto source = EventSourceFrom(*text))
                    *static_cast<std::string*>(field) = *source;
                else
                    Host.ReportError(BadEventSource);
            }
            return 0;
        case C::PortNumber: return 1;  // read only (refused above)
        }
        return 1;
    } catch (...) {
        return 0;  // e.g. no memory for a text: the field is as the failed step left it
    }
}
