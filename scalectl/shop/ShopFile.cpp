/*
 * Turns the two ways of naming several scales, a command-line list and a CSV shop file, into one
 * list of TShopScale, and derives from that list the work per port and the name of each output
 * file. Both parsers build on the same small checks for port and scale number, refuse a port and
 * scale pair that occurs twice, and leave the list empty on failure. They differ in reporting: the
 * command-line list stops at its first bad item, while the shop file collects the problems of all
 * its rows. For the file, the header is resolved first, and rows are read only once it has no
 * problems, because the row reader indexes ShopColumns with what the header gave.
 */
#include "ShopFile.h"
#include <map>
#include "CsvDialect.h"
#include "Texts.h"

namespace {

// Selects the TShopScale field a cell goes to. The header's result holds positions in ShopColumns
// instead, and the row reader gets from a position to this value through Kind.
enum class TShopColumn { Port, Scale, Name, Goods };

// A header cell may use either name, and the two count as the same column: a header with both
// "port" and "Порт" is refused as naming it twice.
struct TShopColumnName {
    const char* Name;
    const char* RussianName;
    TShopColumn Kind;
    bool Required;
};

// The columns, in the order the documentation lists them.
const TShopColumnName ShopColumns[] = {
    {"port", "Порт", TShopColumn::Port, true},
    {"scale", "НомерВесов", TShopColumn::Scale, true},
    {"name", "Название", TShopColumn::Name, false},
    {"goods", "ФайлТоваров", TShopColumn::Goods, false},
};

// Strips blanks and tabs only, at both ends. Text made of nothing else gives an empty string; the
// early return is needed because substr throws when its start is npos.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Accepts plain decimal digits only, so a sign, a blank or a decimal point is refused. `value` is
// written only on success and otherwise keeps what it held.
bool Whole(const std::string& text, unsigned long min, unsigned long max, int& value) {
    // The limit of six digits keeps std::stoul from ever throwing out_of_range. Leading zeros
    // count towards it: "000007" is 7, "0000007" is refused.
    if (text.empty() || text.size() > 6) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    const unsigned long n = std::stoul(text);
    if (n < min || n > max) return false;
    value = static_cast<int>(n);
    return true;
}

// "3", "COM3" (any case) or "rfc2217://HOST:PORT".
bool PortNamed(const std::string& raw, TPortName& port) { return ParsePortName(raw, port) == TPortNameError::None; }

bool ScaleNumber(const std::string& raw, int& scale) { return Whole(Trimmed(raw), 0, 99, scale); }

// A leading separator or a colon in second place, as in "C:\shop\a.csv", counts as absolute, and
// such a path is not joined to the shop file's folder.
bool Absolute(const std::string& path) {
    return (!path.empty() && (path[0] == '\\' || path[0] == '/')) || (path.size() > 1 && path[1] == ':');
}

// The shop file's header: the column of each field (its place in ShopColumns), and its problems.
std::vector<int> ReadShopHeader(const TCsvRecord& header, std::vector<TCsvProblem>& problems) {
    // Gets one entry per header field, in field order, so that a row's field f can be looked up at
    // index f.
    std::vector<int> columnOf;
    // Keyed by position in ShopColumns. Looking up a position not met yet inserts it as false,
    // which is what both the duplicate and the required check rely on.
    std::map<int, bool> seen;
    for (const TCsvField& field : header.Fields) {
        const std::string name = Trimmed(field.Text);
        // -1 stands for an unknown name and still goes into the result to keep the positions
        // aligned. It must not be used as an index; the problem added for it makes ParseShopFile
        // stop before any row is read.
        int found = -1;
        for (size_t i = 0; i < sizeof ShopColumns / sizeof ShopColumns[0]; ++i)
            if (FoldedName(name) == FoldedName(ShopColumns[i].Name) ||
                FoldedName(name) == FoldedName(ShopColumns[i].RussianName))
                found = static_cast<int>(i);
        if (found < 0)
            problems.push_back({field.Line, name, Say(TText::ShopUnknownColumn)});
        else if (seen[found])
            problems.push_back({field.Line, name, Say(TText::GoodsColumnTwice)});
        seen[found] = true;
        columnOf.push_back(found);
    }
    // A missing column has no field of its own, so the problem is put on the header's line under
    // the column's English name.
    for (size_t i = 0; i < sizeof ShopColumns / sizeof ShopColumns[0]; ++i)
        if (ShopColumns[i].Required && !seen[static_cast<int>(i)])
            problems.push_back({header.Line, ShopColumns[i].Name, Say(TText::GoodsColumnMissing)});
    return columnOf;
}

// One row of the shop file into `scale`; false with its problems added when a value is bad.
bool ReadShopRow(const TCsvRecord& header, const std::vector<int>& columnOf, const TCsvRecord& record,
                 const std::string& folder, TShopScale& scale, std::vector<TCsvProblem>& problems) {
    // This check comes first because the loop below uses one index for the record, the header and
    // columnOf. With equal counts f stays inside all three.
    if (record.Fields.size() != header.Fields.size()) {
        problems.push_back({record.Line, "",
                            Say(TText::GoodsFieldCount,
                                {std::to_string(record.Fields.size()), std::to_string(header.Fields.size())})});
        return false;
    }
    scale.Line = record.Line;
    // A bad value only clears this flag, so the remaining fields are still checked and one pass
    // reports every bad cell of the row.
    bool good = true;
    for (size_t f = 0; f < record.Fields.size(); ++f) {
        const TCsvField& field = record.Fields[f];
        const std::string headerName = Trimmed(header.Fields[f].Text);
        const std::string value = Trimmed(field.Text);
        // The index is valid only because the caller has refused headers with unknown columns,
        // whose entry would be -1.
        switch (ShopColumns[columnOf[f]].Kind) {
        case TShopColumn::Port:
            if (!PortNamed(value, scale.Port)) {
                problems.push_back({field.Line, headerName, Say(TText::ShopBadPort, {value})});
                good = false;
            }
            break;
        case TShopColumn::Scale:
            if (!ScaleNumber(value, scale.Scale)) {
                // An empty cell gets a message of its own that says what is needed, since the
                // range message would have no value to quote.
                problems.push_back({field.Line, headerName,
                                    value.empty() ? Say(TText::FieldEmptyWhole, {"0", "99"})
                                                  : Say(TText::FieldOutOfRange, {value, "0", "99"})});
                good = false;
            }
            break;
        case TShopColumn::Name: scale.Name = value; break;
        // With the folder "C:\shop\", "a.csv" becomes "C:\shop\a.csv". An empty cell has to stay
        // empty: joined to the folder it would look like a goods file and not like a missing one.
        case TShopColumn::Goods: scale.GoodsFile = value.empty() || Absolute(value) ? value : folder + value; break;
        }
    }
    return good;
}

}  // namespace

// Splits at commas and stops at the first bad or repeated item. `why` is written only on failure.
bool ParseScaleList(const std::string& text, std::vector<TShopScale>& scales, std::string& why) {
    scales.clear();
    std::map<std::pair<std::string, int>, bool> seen;
    // The bound is <= so that an empty last item is seen too. For "3:1," the comma is at 3, `from`
    // becomes 4, equal to the size, and the empty item is refused; an empty text is refused the
    // same way. For "3:1" `from` also becomes 4, past the size of 3, and the loop ends.
    for (size_t from = 0; from <= text.size();) {
        // Without a further comma find gives npos; min turns that into the end of the text, so
        // that comma + 1 cannot wrap round to 0 and restart the loop.
        const size_t comma = std::min(text.find(',', from), text.size());
        const std::string item = Trimmed(text.substr(from, comma - from));
        from = comma + 1;
        // A network port's address has colons of its own: the scale's number is after the last.
        const size_t colon = item.rfind(':');
        // Made anew for each item, so Name, GoodsFile and Line keep their defaults; the list form
        // has no place for them.
        TShopScale scale;
        if (colon == std::string::npos || !PortNamed(item.substr(0, colon), scale.Port) ||
            !ScaleNumber(item.substr(colon + 1), scale.Scale)) {
            why = Say(TText::ShopBadItem, {item});
            scales.clear();
            return false;
        }
        // The lookup inserts false for a new pair. The port takes part by its Key() and not by the
        // text typed.
        if (seen[{scale.Port.Key(), scale.Scale}]) {
            why = Say(TText::ShopItemTwice, {scale.Port.Shown(), std::to_string(scale.Scale)});
            scales.clear();
            return false;
        }
        seen[{scale.Port.Key(), scale.Scale}] = true;
        scales.push_back(scale);
    }
    return true;
}

// Syntax and header problems end the work at once; row problems are gathered over the whole file.
// Either the complete list comes back or an empty one with at least one problem.
bool ParseShopFile(const std::string& text, const std::string& folder, std::vector<TShopScale>& scales,
                   std::vector<TCsvProblem>& problems) {
    scales.clear();
    problems.clear();
    std::vector<TCsvRecord> records;
    TCsvProblem syntax;
    char separator = ',';
    // The order matters: the separator found by the first call is what the second one splits by.
    // Both report through `syntax`, and the short circuit leaves the first failure in it.
    if (!DetectSeparator(text, separator, syntax) || !SplitCsv(text, records, syntax, separator)) {
        problems.push_back(syntax);
        return false;
    }
    if (records.empty()) {
        problems.push_back({1, "", Say(TText::GoodsFileEmpty)});
        return false;
    }
    // A reference into `records`, which must therefore not be changed while the rows are read.
    const TCsvRecord& header = records.front();
    const std::vector<int> columnOf = ReadShopHeader(header, problems);
    // Past this point every entry of columnOf is a real position and both required columns are
    // present, so a row that reads well has had its port and scale number set.
    if (!problems.empty()) return false;

    // Holds the line where each port and scale pair was first accepted, for the message about a
    // repeat. A row with a bad value never gets in, so a later row is not compared with it.
    std::map<std::pair<std::string, int>, int> lineOf;
    for (size_t r = 1; r < records.size(); ++r) {
        TShopScale scale;
        // Goes on with the next row so that the user sees all bad rows at once; the problems
        // already added make the whole parse fail at the end.
        if (!ReadShopRow(header, columnOf, records[r], folder, scale, problems)) continue;
        const auto key = std::make_pair(scale.Port.Key(), scale.Scale);
        if (lineOf.count(key)) {
            problems.push_back({records[r].Line, "",
                                Say(TText::ShopRowTwice,
                                    {scale.Port.Shown(), std::to_string(scale.Scale), std::to_string(lineOf[key])})});
            continue;
        }
        lineOf[key] = records[r].Line;
        scales.push_back(scale);
    }
    // Reported only when nothing else is wrong. If every row was bad the list is empty too, but
    // the rows' own problems explain that already.
    if (problems.empty() && scales.empty()) problems.push_back({header.Line, "", Say(TText::ShopNoRows)});
    // Drops the good rows as well, so a caller cannot go on with part of a shop.
    if (!problems.empty()) scales.clear();
    return problems.empty();
}

std::string FolderOf(const std::string& path) {
    // Accepts both kinds of separator and keeps the last one, so a file name can be appended
    // directly: "shops/a.csv" gives "shops/".
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Groups the scales by port key. Scales on the ports 3, 4, 3 give port 3 with the indexes 0 and 2,
// then port 4 with 1. The indexes refer to the list passed in, so they hold only as long as its
// order is unchanged.
std::vector<TShopPort> PortsOf(const std::vector<TShopScale>& scales) {
    std::vector<TShopPort> ports;
    for (size_t i = 0; i < scales.size(); ++i) {
        // Looked up afresh for each scale, because push_back may move the elements of `ports` and
        // leave an older pointer dangling. After an insertion it is taken from back() for the same
        // reason.
        TShopPort* port = nullptr;
        for (TShopPort& known : ports)
            if (known.Port.Key() == scales[i].Port.Key()) port = &known;
        if (!port) {
            ports.push_back({scales[i].Port, {}});
            port = &ports.back();
        }
        port->Scales.push_back(i);
    }
    return ports;
}

std::string ReceiveFileFor(const std::string& base, const TPortName& port, int scale) {
    std::string stem = base.empty() ? "goods" : base, extension = ".csv";
    const size_t dot = stem.find_last_of('.');
    const size_t slash = stem.find_last_of("\\/");
    // A dot counts as the start of an extension only after the last separator. In "out.d/goods"
    // the dot is at 3 and the slash at 5, so the folder name stays whole and ".csv" is added at
    // the end.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        extension = stem.substr(dot);
        stem = stem.substr(0, dot);
    }
    return stem + "-" + port.FilePart() + "-" + std::to_string(scale) + extension;
}
