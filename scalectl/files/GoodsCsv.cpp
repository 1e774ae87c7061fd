#include "GoodsCsv.h"
#include <functional>
#include <map>
#include "ScaleText.h"
#include "Texts.h"

const std::vector<TGoodsColumn>& GoodsColumns() {
    using K = TGoodsColumnKind;
    static const std::vector<TGoodsColumn> columns = {
        {"number", "Номер", K::Number, true},
        {"kind", "Вид", K::Kind, true},
        {"group", "Группа", K::Group, true},
        {"code", "Код", K::Code, true},
        {"price", "Цена", K::Price, true},
        {"tare", "Тара", K::Tare, true},
        {"shelf_life", "СрокГодности", K::ShelfLife, true},
        {"name1", "Наименование1", K::Name1, true},
        {"name2", "Наименование2", K::Name2, true},
        {"info1", "Информация1", K::Info, false},
        {"info2", "Информация2", K::Info, false},
        {"info3", "Информация3", K::Info, false},
        {"info4", "Информация4", K::Info, false},
        {"info5", "Информация5", K::Info, false},
        {"info6", "Информация6", K::Info, false},
        {"info7", "Информация7", K::Info, false},
        {"info8", "Информация8", K::Info, false},
        {"info9", "Информация9", K::Info, false},
        {"info10", "Информация10", K::Info, false},
        {"info11", "Информация11", K::Info, false},
        {"info12", "Информация12", K::Info, false},
        {"total", "ИтоговыйВес", K::Total, false},
    };
    return columns;
}

namespace {

constexpr std::uint32_t Max24 = 0xFFFFFF;
constexpr int FirstInfoColumn = 9;  // the place of info1 in GoodsColumns()

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Shown in a message: at most 40 bytes of what the file holds, cut before a character rather
// than inside one, control characters as '?'.
std::string Shown(const std::string& text) {
    size_t cut = text.size() > 40 ? 40 : text.size();
    while (cut < text.size() && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    std::string shown;
    for (char c : text.substr(0, cut))
        shown += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    return "'" + shown + (text.size() > cut ? "...'" : "'");
}

// A number as Excel writes it with its thousands grouped ("1 190,00", "16 777 215"): groups of
// three digits after the first one to three, parted by one kind of blank (a space, a no-break
// space, a narrow no-break space). The digits alone then; else the text as it is, so that a
// blank that groups nothing is still refused.
std::string Ungrouped(const std::string& text) {
    const size_t point = text.find_first_of(".,");
    const std::string whole = text.substr(0, point);
    const std::string rest = point == std::string::npos ? std::string() : text.substr(point);
    for (const std::string mark : {" ", "\xC2\xA0", "\xE2\x80\xAF"}) {
        if (whole.find(mark) == std::string::npos) continue;
        std::string digits;
        size_t from = 0;
        for (bool first = true;; first = false) {
            const size_t end = whole.find(mark, from);
            const std::string group = whole.substr(from, end == std::string::npos ? std::string::npos : end - from);
            if (group.empty() || group.size() > 3 || (!first && group.size() != 3) ||
                group.find_first_not_of("0123456789") != std::string::npos)
                return text;
            digits += group;
            if (end == std::string::npos) break;
            from = end + mark.size();
        }
        return digits + rest;
    }
    return text;
}

// The line a field ends on: its own and one more for every line break it holds.
int LastLineOf(const TCsvField& field) {
    int line = field.Line;
    for (size_t i = 0; i < field.Text.size(); ++i) {
        if (field.Text[i] == '\r' && i + 1 < field.Text.size() && field.Text[i + 1] == '\n') ++i;
        if (field.Text[i] == '\r' || field.Text[i] == '\n') ++line;
    }
    return line;
}

bool IsEmptyRecord(const TCsvRecord& record) {
    for (const TCsvField& field : record.Fields)
        if (!Trimmed(field.Text).empty()) return false;
    return true;
}

bool ParseWhole(const std::string& raw, std::uint32_t min, std::uint32_t max, std::uint32_t& value, std::string& why) {
    const std::string text = Ungrouped(Trimmed(raw));
    bool digits = !text.empty();
    for (char c : text)
        digits = digits && c >= '0' && c <= '9';
    if (!digits) {
        why = text.empty() ? Say(TText::FieldEmptyWhole, {std::to_string(min), std::to_string(max)})
                           : Say(TText::FieldNotWhole, {Shown(text)});
        return false;
    }
    const size_t start = text.find_first_not_of('0');
    const std::string significant = start == std::string::npos ? "0" : text.substr(start);
    if (significant.size() > 9 || std::stoul(significant) < min || std::stoul(significant) > max) {
        why = Say(TText::FieldOutOfRange, {text, std::to_string(min), std::to_string(max)});
        return false;
    }
    value = static_cast<std::uint32_t>(std::stoul(significant));
    return true;
}

// "12", "12.3", "12.34" (a comma in place of the point too; thousands grouped or not), in hundredths.
bool ParsePrice(const std::string& raw, std::uint32_t& hundredths, std::string& why) {
    const std::string text = Ungrouped(Trimmed(raw));
    const size_t point = text.find_first_of(".,");
    const std::string whole = text.substr(0, point);
    const std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
    bool ok = !whole.empty() && (point == std::string::npos || !fraction.empty()) && fraction.size() <= 2;
    for (char c : whole + fraction)
        ok = ok && c >= '0' && c <= '9';
    if (!ok) {
        why = Say(TText::FieldNotPrice, {Shown(text)});
        return false;
    }
    const size_t start = whole.find_first_not_of('0');
    const std::string significant = start == std::string::npos ? "0" : whole.substr(start);
    const std::uint64_t units = significant.size() > 9 ? UINT64_MAX : std::stoull(significant);
    const std::uint64_t cents = fraction.empty() ? 0 : std::stoul(fraction) * (fraction.size() == 1 ? 10 : 1);
    if (units > Max24 / 100 + 1 || units * 100 + cents > Max24) {
        why = Say(TText::FieldOutOfRange, {text, "0", PriceText(Max24)});
        return false;
    }
    hundredths = static_cast<std::uint32_t>(units * 100 + cents);
    return true;
}

// Reads one field into its place of the row; false with the reason.
bool ReadField(const TGoodsColumn& column, int infoIndex, const std::string& text, TGoodsRow& row, std::string& why) {
    std::uint32_t n = 0;
    switch (column.Kind) {
    case TGoodsColumnKind::Number:
        if (!ParseWhole(text, 1, GoodsNumberMax, n, why)) {
            why += Say(TText::FieldNumberKept, {std::to_string(GoodsNumberMax)});
            return false;
        }
        row.Number = n;
        return true;
    case TGoodsColumnKind::Kind:
    case TGoodsColumnKind::Group:
        if (!ParseWhole(text, 0, 255, n, why)) return false;
        (column.Kind == TGoodsColumnKind::Kind ? row.Kind : row.Group) = n;
        return true;
    case TGoodsColumnKind::Code: return ParseWhole(text, 0, Max24, row.Code, why);
    case TGoodsColumnKind::Price: return ParsePrice(text, row.Price, why);
    case TGoodsColumnKind::Tare:
        if (!ParseWhole(text, 0, 65535, n, why)) return false;
        row.Tare = n;
        return true;
    case TGoodsColumnKind::ShelfLife: return ParseShelfLifeText(text, row.ShelfLife, why);
    case TGoodsColumnKind::Name1:
    case TGoodsColumnKind::Name2:
        why = ScaleTextProblem(text, GoodsNameWidth);
        if (!why.empty()) return false;
        (column.Kind == TGoodsColumnKind::Name1 ? row.Name1 : row.Name2) = text;
        return true;
    case TGoodsColumnKind::Info:
        why = ScaleTextProblem(text, GoodsInfoWidth);
        if (!why.empty()) return false;
        row.Info[static_cast<size_t>(infoIndex)] = text;
        return true;
    case TGoodsColumnKind::Total:
        if (Trimmed(text).empty()) return true;
        if (!ParseWhole(text, 0, Max24, row.Total, why)) return false;
        row.HasTotal = true;
        return true;
    }
    why = "unknown column kind";  // unreachable: every kind returns above
    return false;
}

}  // namespace

std::string PriceText(std::uint32_t hundredths, char decimalMark) {
    const std::uint32_t cents = hundredths % 100;
    return std::to_string(hundredths / 100) + decimalMark + (cents < 10 ? "0" : "") + std::to_string(cents);
}

namespace {

// The place in GoodsColumns() of the column a header's name names; -1 for none.
int ColumnNamed(const std::string& name) {
    const std::vector<TGoodsColumn>& columns = GoodsColumns();
    const std::string folded = FoldedName(name);
    for (size_t i = 0; i < columns.size(); ++i)
        if (folded == FoldedName(columns[i].Name) || folded == FoldedName(columns[i].RussianName)) return int(i);
    return -1;
}

// Whether the first record of a text that holds anything names a column.
bool HeaderNamesAColumn(const std::string& text) {
    std::vector<TCsvRecord> records;
    TCsvProblem unused;
    char separator = ',';
    if (!DetectSeparator(text, separator, unused)) return false;
    SplitCsv(text, records, unused, separator);  // the records before a syntax error are kept
    for (const TCsvRecord& record : records) {
        bool any = false;
        for (const TCsvField& field : record.Fields) {
            if (ColumnNamed(Trimmed(field.Text)) >= 0) return true;
            any = any || !Trimmed(field.Text).empty();
        }
        if (any) return false;
    }
    return false;
}

// A header of letters beyond ASCII none of which names a column: most likely Russian names read
// in another encoding than the file's. One problem then, not one for every name and every
// missing column; `otherReading` says in which encoding the names are known, when any.
bool HeaderInOtherEncoding(const TCsvRecord& header, char separator,
                           const std::function<std::string(const std::string&)>& otherReading, TCsvProblem& problem) {
    std::string shown;
    bool high = false;
    for (const TCsvField& field : header.Fields) {
        if (ColumnNamed(Trimmed(field.Text)) >= 0) return false;
        for (char c : field.Text)
            high = high || static_cast<unsigned char>(c) >= 0x80;
        shown += (shown.empty() ? "" : std::string(1, separator)) + Trimmed(field.Text);
    }
    if (!high) return false;
    const std::string other = otherReading ? otherReading(Shown(shown)) : std::string();
    problem = {header.Line, std::string(),
               other.empty() ? Say(TText::GoodsHeaderNothingKnown, {Shown(shown)}) : other};
    return true;
}

// The reading of one goods file: the problems found so far, at most MaxProblems of them listed,
// and the faults of its text (ReadText: the lines not in the file's encoding), each named as a
// problem of the field it falls in, in file order.
class TGoodsReader {
public:
    TGoodsReader(const std::vector<TTextFault>& faults, std::vector<TCsvProblem>& problems, TGoodsFileForm& form)
        : Faults(faults), Problems(problems), Form(form) {}

    void Add(TCsvProblem p) {
        if (Problems.size() < MaxProblems)
            Problems.push_back(std::move(p));
        else
            ++Form.UnlistedProblems;
    }

    // The faults up to the end of the field, named by `column` when they fall inside it; whether any.
    bool FaultsIn(const TCsvField& field, const std::string& column) {
        bool any = false;
        while (Fault < Faults.size() && Faults[Fault].Offset < field.End) {
            Add({Faults[Fault].Line, Faults[Fault].Offset >= field.Begin ? column : std::string(),
                 Faults[Fault].Message});
            ++Fault;
            any = true;
        }
        return any;
    }

    void RestOfFaults(size_t before) {
        for (; Fault < Faults.size() && Faults[Fault].Offset < before; ++Fault)
            Add({Faults[Fault].Line, std::string(), Faults[Fault].Message});
    }

    // A syntax error: the faults before it are named as well (a line in another encoding is often
    // what makes the syntax go wrong), the records before it naming their columns by the header.
    void SyntaxFailed(const std::vector<TCsvRecord>& records, size_t textSize, const TCsvProblem& syntax) {
        const TCsvRecord* header = nullptr;
        for (const TCsvRecord& record : records) {
            for (size_t f = 0; f < record.Fields.size(); ++f) {
                const bool named = header && f < header->Fields.size();
                FaultsIn(record.Fields[f],
                         named ? Trimmed(header->Fields[f].Text) : Shown(Trimmed(record.Fields[f].Text)));
            }
            if (!header && !IsEmptyRecord(record)) header = &record;
        }
        RestOfFaults(textSize);
        Add(syntax);
    }

    // The header: which column each field is (-1 for none), named as the header names it; false
    // with its problems added when it names no usable set of columns.
    bool ReadHeader(const TCsvRecord& header, char separator,
                    const std::function<std::string(const std::string&)>& otherReading) {
        const std::vector<TGoodsColumn>& columns = GoodsColumns();
        TCsvProblem unknownHeader;
        if (HeaderInOtherEncoding(header, separator, otherReading, unknownHeader)) {
            for (const TCsvField& field : header.Fields)
                FaultsIn(field, Shown(Trimmed(field.Text)));
            Add(unknownHeader);
            return false;
        }
        std::map<std::string, int> seen;  // by the column's English name
        for (const TCsvField& field : header.Fields) {
            const std::string name = Trimmed(field.Text);
            FaultsIn(field, Shown(name));
            const int found = ColumnNamed(name);
            if (found < 0) {
                // An empty name is a cell Excel keeps right of the table: no column, checked empty in every row.
                if (!name.empty()) Add({field.Line, Shown(name), Say(TText::GoodsUnknownColumn)});
            } else if (seen.count(columns[size_t(found)].Name))
                Add({field.Line, name, Say(TText::GoodsColumnTwice)});
            else {
                seen[columns[size_t(found)].Name] = found;
                Form.ColumnNames[size_t(found)] = name;
            }
            ColumnOf.push_back(found);
            HeaderNames.push_back(name);
        }
        for (const TGoodsColumn& column : columns)
            if (column.Required && !seen.count(column.Name))
                Add({header.Line, column.Name, Say(TText::GoodsColumnMissing)});
        return Problems.empty();
    }

    // One record after the header into `row`; false when it is skipped (empty) or has problems.
    bool ReadRow(const TCsvRecord& record, size_t headerFields, TGoodsRow& row) {
        bool good = true;
        for (size_t f = 0; f < record.Fields.size(); ++f)
            good = !FaultsIn(record.Fields[f], f < HeaderNames.size() ? HeaderNames[f] : std::string()) && good;
        if (!good || IsEmptyRecord(record)) return false;
        if (record.Fields.size() != headerFields) {
            Add({record.Line, "",
                 Say(TText::GoodsFieldCount, {std::to_string(record.Fields.size()), std::to_string(headerFields)})});
            return false;
        }
        row.Line = record.Line;
        for (size_t f = 0; f < record.Fields.size(); ++f) {
            const TCsvField& field = record.Fields[f];
            if (ColumnOf[f] < 0) {
                if (!Trimmed(field.Text).empty()) {
                    Add({field.Line, "", Say(TText::GoodsValueWithoutColumn, {std::to_string(f + 1), Shown(field.Text)})});
                    good = false;
                }
                continue;
            }
            const TGoodsColumn& column = GoodsColumns()[static_cast<size_t>(ColumnOf[f])];
            std::string why;
            const bool spans = LastLineOf(field) != field.Line;
            if (spans) why = Say(TText::GoodsFieldSpansLines, {std::to_string(LastLineOf(field))});
            if (spans || !ReadField(column, ColumnOf[f] - FirstInfoColumn, field.Text, row, why)) {
                Add({field.Line, HeaderNames[f], why});
                good = false;
            }
        }
        return good;
    }

    // The records after the header, each goods number once.
    std::vector<TGoodsRow> ReadRows(const std::vector<TCsvRecord>& records, size_t header) {
        std::map<unsigned, int> lineOfNumber;
        std::vector<TGoodsRow> read;
        for (size_t r = header + 1; r < records.size(); ++r) {
            TGoodsRow row;
            if (!ReadRow(records[r], records[header].Fields.size(), row)) continue;
            auto earlier = lineOfNumber.find(row.Number);
            if (earlier != lineOfNumber.end()) {
                Add({row.Line, Form.ColumnNames[0],
                     Say(TText::GoodsNumberTwice, {std::to_string(row.Number), std::to_string(earlier->second)})});
                continue;
            }
            lineOfNumber[row.Number] = row.Line;
            read.push_back(std::move(row));
        }
        return read;
    }

private:
    const std::vector<TTextFault>& Faults;
    size_t Fault = 0;  // the first fault not named yet
    std::vector<TCsvProblem>& Problems;
    TGoodsFileForm& Form;
    std::vector<int> ColumnOf;             // of each header field: its place in GoodsColumns(), -1 for none
    std::vector<std::string> HeaderNames;  // of each header field, as the header names it
};

// The file's records checked against the header; `faults` are the lines of `text` that are not in
// the file's encoding (ReadText), each a problem of the field it falls in.
bool ReadGoods(const std::string& text, const std::vector<TTextFault>& faults, std::vector<TGoodsRow>& rows,
               std::vector<TCsvProblem>& problems, TGoodsFileForm& form,
               const std::function<std::string(const std::string&)>& otherReading = nullptr) {
    rows.clear();
    problems.clear();
    form.ColumnNames.clear();
    for (const TGoodsColumn& column : GoodsColumns())
        form.ColumnNames.push_back(column.Name);
    form.UnlistedProblems = 0;
    TGoodsReader reader(faults, problems, form);

    std::vector<TCsvRecord> records;
    TCsvProblem syntax;
    char separator = ',';
    const bool split = DetectSeparator(text, separator, syntax) && SplitCsv(text, records, syntax, separator);
    form.Separator = separator;
    if (!split) {
        reader.SyntaxFailed(records, text.size(), syntax);
        return false;
    }
    size_t first = 0;  // the header: the first record that holds anything
    while (first < records.size() && IsEmptyRecord(records[first]))
        ++first;
    if (first == records.size()) {
        reader.RestOfFaults(text.size());
        form.Empty = problems.empty();
        reader.Add({1, "", Say(TText::GoodsFileEmpty)});
        return false;
    }
    if (!reader.ReadHeader(records[first], separator, otherReading)) {
        reader.RestOfFaults(text.size());
        return false;
    }
    std::vector<TGoodsRow> read = reader.ReadRows(records, first);
    reader.RestOfFaults(text.size());
    if (problems.empty() && read.empty()) reader.Add({records[first].Line, "", Say(TText::GoodsNoRows)});
    if (!problems.empty()) return false;
    rows = std::move(read);
    return true;
}

}  // namespace

bool ParseGoodsCsv(const std::string& text, std::vector<TGoodsRow>& rows, std::vector<TCsvProblem>& problems,
                   TGoodsFileForm* form) {
    TGoodsFileForm read;
    const bool ok = ReadGoods(text, {}, rows, problems, read);
    if (form) *form = read;
    return ok;
}

bool ParseGoodsFile(const std::string& bytes, TTextEncoding encoding, std::vector<TGoodsRow>& rows,
                    std::vector<TCsvProblem>& problems, TGoodsFileForm* form) {
    const TReadText text = ReadText(bytes, encoding);
    TGoodsFileForm read;
    read.Encoding = text.Encoding;
    // The first of the other encodings (code page 866, 1251, UTF-8) in which the header names columns.
    auto otherReading = [&](const std::string& shown) {
        if (text.Encoding == TTextEncoding::Utf16Le || text.Encoding == TTextEncoding::Utf16Be) return std::string();
        for (TTextEncoding other : {TTextEncoding::Cp866, TTextEncoding::Cp1251, TTextEncoding::Utf8}) {
            if (other == text.Encoding) continue;
            const TReadText again = ReadText(bytes, other);
            if (again.Encoding == other && HeaderNamesAColumn(again.Text))
                return Say(TText::GoodsHeaderInOtherEncoding,
                           {EncodingText(text.Encoding), shown, EncodingText(other), EncodingName(other)});
        }
        return std::string();
    };
    const bool ok = ReadGoods(text.Text, text.Faults, rows, problems, read, otherReading);
    if (form) *form = read;
    return ok;
}

std::string GoodsFileFormText(const std::string& file, const TGoodsFileForm& form) {
    return Say(TText::FileReadAs, {file, EncodingText(form.Encoding), SeparatorText(form.Separator)});
}

std::string ProblemListText(const std::string& file, const std::vector<TCsvProblem>& problems, size_t unlisted) {
    std::string text;
    for (size_t i = 0; i < problems.size() && i < MaxProblems; ++i)
        text += file + ": " + ProblemText(problems[i]) + "\n";
    const size_t more = unlisted + (problems.size() > MaxProblems ? problems.size() - MaxProblems : 0);
    if (more != 0) text += file + ": " + SayCount(TText::CountMoreProblems, unsigned(more)) + "\n";
    return text;
}

std::string WriteGoodsCsv(const std::vector<TGoodsRow>& rows, const TGoodsFileStyle& style) {
    const char sep = style.Separator;
    std::vector<std::string> fields;
    for (const TGoodsColumn& column : GoodsColumns())
        fields.push_back(style.RussianNames ? column.RussianName : column.Name);
    std::string text = (style.ByteOrderMark ? "\xEF\xBB\xBF" : "") + CsvLine(fields, sep);
    for (const TGoodsRow& row : rows) {
        fields = {std::to_string(row.Number),
                  std::to_string(row.Kind),
                  std::to_string(row.Group),
                  std::to_string(row.Code),
                  PriceText(row.Price, style.DecimalMark),
                  std::to_string(row.Tare),
                  ShelfLifeText(row.ShelfLife),
                  row.Name1,
                  row.Name2};
        for (const std::string& line : row.Info)
            fields.push_back(line);
        fields.push_back(row.HasTotal ? std::to_string(row.Total) : std::string());
        text += CsvLine(fields, sep);
    }
    return text;
}

std::string ColumnNameIn(const TGoodsFileForm* form, const char* name) {
    const std::vector<TGoodsColumn>& columns = GoodsColumns();
    for (size_t i = 0; form && i < columns.size() && i < form->ColumnNames.size(); ++i)
        if (std::string(columns[i].Name) == name) return form->ColumnNames[i];
    return name;
}

std::vector<TCsvProblem> InfoLineProblems(const std::vector<TGoodsRow>& rows, int allowed, const TGoodsFileForm* form) {
    std::vector<TCsvProblem> problems;
    for (const TGoodsRow& row : rows)
        for (int i = allowed < 0 ? 0 : allowed; i < GoodsInfoLines; ++i)
            if (!row.Info[static_cast<size_t>(i)].empty())
                problems.push_back({row.Line, ColumnNameIn(form, ("info" + std::to_string(i + 1)).c_str()),
                                    Say(TText::GoodsInfoNotAllowed, {std::to_string(allowed)})});
    return problems;
}
