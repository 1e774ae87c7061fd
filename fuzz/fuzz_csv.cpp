// Fuzzes the goods-file reader of scalectl: any bytes as a CSV file, in any encoding (a line in
// another encoding than the rest is never taken; code page 1251 or 866 taken only by a clear
// margin; UTF-16 with or without its mark) and with any separator. A file it takes must give rows
// within the fields' ranges, and the files the writer makes of those rows, in its own form and in
// Excel's (also as Excel saves it again in code page 1251 or 866), must read back as the same rows
// (and be written the same again); a file it refuses must name at most MaxProblems problems, each
// on a line of the file. Beside that: the CSV record splitter against its own writer with either
// separator, and the shelf-life texts both ways.
//
// Input: byte 0 picks the part (0 the goods file, 1 the same with UTF-8 forced, 2 with code page
// 1251 forced, 7 with code page 866 forced, 3 one row's values separated by 0x1F under a full
// header, 4 the records separated by ',', 6 by ';', 5 shelf-life texts), byte 1 the information
// lines the label format allows, the rest the text.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>
#include "CodePageGuess.h"
#include "CsvDialect.h"
#include "CsvRecords.h"
#include "GoodsCsv.h"
#include "ScaleText.h"
#include "ShelfLife.h"

namespace {

#define CHECK(cond)                                                                          \
    do {                                                                                     \
        if (!(cond)) {                                                                       \
            std::fprintf(stderr, "fuzz_csv: check failed: %s (line %d)\n", #cond, __LINE__); \
            std::abort();                                                                    \
        }                                                                                    \
    } while (0)

// The lines of a text: every CRLF, LF or CR ends one; the last need not be ended.
int LineCount(const std::string& text) {
    int lines = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        if (text[i] == '\r' || text[i] == '\n') ++lines;
    }
    return lines;
}

bool SameRow(const TGoodsRow& a, const TGoodsRow& b) {
    return a.Number == b.Number && a.Kind == b.Kind && a.Group == b.Group && a.Code == b.Code && a.Price == b.Price &&
           a.Tare == b.Tare && a.ShelfLife == b.ShelfLife && a.Name1 == b.Name1 && a.Name2 == b.Name2 &&
           a.Info == b.Info && a.HasTotal == b.HasTotal && a.Total == b.Total;
}

void CheckProblems(const std::vector<TCsvProblem>& problems, int lines) {
    CHECK(problems.size() <= MaxProblems);
    for (const TCsvProblem& p : problems) {
        CHECK(p.Line >= 1 && p.Line <= lines);
        CHECK(!p.Message.empty());
        CHECK(!ProblemText(p).empty());
    }
}

// UTF-8 text as code page 1251 or 866 bytes, as Excel's plain "CSV" or its "CSV (MS-DOS)" saves
// it; false when a character has no byte there.
bool ToCodePage(const std::string& utf8, char32_t (*decode)(unsigned char), std::string& out) {
    std::map<char32_t, char> bytes;
    for (int b = 255; b >= 0; --b)
        bytes[decode(static_cast<unsigned char>(b))] = char(b);
    std::u32string chars;
    if (!DecodeUtf8(utf8, chars)) return false;
    out.clear();
    for (char32_t c : chars) {
        const auto found = bytes.find(c);
        if (found == bytes.end()) return false;
        out += found->second;
    }
    return true;
}

bool SameRows(const std::vector<TGoodsRow>& a, const std::vector<TGoodsRow>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!SameRow(a[i], b[i])) return false;
    return true;
}

// The writer's file in this style reads back as the same rows, and is written the same again.
// Saved again in code page 1251 or 866 (`saveAs`), it reads back the same with that encoding
// given. Found from the bytes, a file with the Russian header reads back the same or is refused
// (its letters read as Russian in both pages, or more so in the other page: the header is then
// unknown), never as other rows. With the English header that is not so: names of Ё Є Ї Ў in 866
// are "рстуфхцч" in 1251, and only the letters tell the pages apart.
void Rewritten(const std::vector<TGoodsRow>& rows, const TGoodsFileStyle& style, TTextEncoding saveAs) {
    const std::string written = WriteGoodsCsv(rows, style);
    std::string file = written;
    const bool eightBit = saveAs == TTextEncoding::Cp1251 || saveAs == TTextEncoding::Cp866;
    if (eightBit && !ToCodePage(written.substr(style.ByteOrderMark ? 3 : 0),
                                saveAs == TTextEncoding::Cp866 ? Cp866Char : Cp1251Char, file))
        CHECK(false);
    std::vector<TGoodsRow> again;
    std::vector<TCsvProblem> againProblems;
    const bool found = ParseGoodsFile(file, TTextEncoding::Auto, again, againProblems);
    if (found && (style.RussianNames || !eightBit)) CHECK(SameRows(rows, again));
    if (eightBit) {
        again.clear();
        CHECK(ParseGoodsFile(file, saveAs, again, againProblems) && SameRows(rows, again));
    } else if (!found) {
        for (const TCsvProblem& p : againProblems)
            std::fprintf(stderr, "rewritten: %s\n", ProblemText(p).c_str());
        CHECK(false);
    }
    CHECK(WriteGoodsCsv(again, style) == written);
}

// The file's text in one encoding: valid UTF-8 with the file's lines, its faults in file order
// and within it; a file that no line faults is the whole file read in the encoding chosen.
void Encodings(const std::string& bytes, TTextEncoding encoding, const TReadText& read) {
    const bool utf16Mark = bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0;
    const bool eightBitForced = encoding == TTextEncoding::Cp1251 || encoding == TTextEncoding::Cp866;
    const bool mark = !utf16Mark && !eightBitForced && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    const TTextEncoding unmarked =
        !utf16Mark && !mark && encoding == TTextEncoding::Auto ? Utf16WithoutMark(bytes) : TTextEncoding::Auto;
    const bool utf16 = utf16Mark || unmarked != TTextEncoding::Auto;
    const std::string body = mark ? bytes.substr(3) : bytes;
    std::u32string chars;
    CHECK(DecodeUtf8(read.Text, chars));
    if (utf16)
        CHECK(unmarked == TTextEncoding::Auto ? read.Encoding == TTextEncoding::Utf16Le ||
                                                    read.Encoding == TTextEncoding::Utf16Be
                                              : read.Encoding == unmarked);
    else if (mark)
        CHECK(read.Encoding == TTextEncoding::Utf8);
    else if (encoding != TTextEncoding::Auto)
        CHECK(read.Encoding == encoding);
    else
        CHECK(read.Encoding == TTextEncoding::Utf8 || read.Encoding == TTextEncoding::Cp1251 ||
              read.Encoding == TTextEncoding::Cp866);
    if (!utf16) CHECK(LineCount(read.Text) == LineCount(body));
    size_t lastOffset = 0;
    for (const TTextFault& fault : read.Faults) {
        CHECK(fault.Offset >= lastOffset && fault.Offset <= read.Text.size());
        CHECK(fault.Line >= 1 && fault.Line <= LineCount(read.Text) && !fault.Message.empty());
        lastOffset = fault.Offset;
    }
    if (!utf16 && encoding == TTextEncoding::Cp1251) CHECK(read.Faults.empty() && read.Text == Cp1251ToUtf8(bytes));
    if (!utf16 && encoding == TTextEncoding::Cp866) CHECK(read.Faults.empty() && read.Text == Cp866ToUtf8(bytes));
    if (!utf16 && read.Faults.empty() && read.Encoding == TTextEncoding::Utf8) CHECK(read.Text == body);
    if (!utf16 && read.Faults.empty() && read.Encoding == TTextEncoding::Cp1251) CHECK(read.Text == Cp1251ToUtf8(body));
    if (!utf16 && read.Faults.empty() && read.Encoding == TTextEncoding::Cp866) CHECK(read.Text == Cp866ToUtf8(body));
    // The guess: a likelihood, and a page taken only by the margin.
    const TCodePageScore guess = GuessCyrillicCodePage(bytes);
    CHECK(guess.Cp1251 <= 0 && guess.Cp866 <= 0);
    if (guess.Guess == TCodePageGuess::Cp866) CHECK(guess.Cp866 - guess.Cp1251 >= CodePageMargin);
    if (guess.Guess == TCodePageGuess::Unclear) CHECK(std::fabs(guess.Cp866 - guess.Cp1251) < CodePageMargin);
}

void GoodsFile(const std::string& text, int allowed, TTextEncoding encoding) {
    std::vector<TGoodsRow> rows;
    std::vector<TCsvProblem> problems;
    TGoodsFileForm form;
    const bool ok = ParseGoodsFile(text, encoding, rows, problems, &form);
    const TReadText read = ReadText(text, encoding);
    Encodings(text, encoding, read);
    CHECK(form.Encoding == read.Encoding);
    // A file with a line in another encoding is never taken.
    if (ok) CHECK(read.Faults.empty());
    CHECK(form.Separator == ',' || form.Separator == ';' || form.Separator == '\t');
    CHECK(form.ColumnNames.size() == GoodsColumns().size());
    CHECK(form.UnlistedProblems == 0 || problems.size() == MaxProblems);
    const int lines = LineCount(
        read.Encoding == TTextEncoding::Utf16Le || read.Encoding == TTextEncoding::Utf16Be ? read.Text : text);
    if (std::getenv("BILANCO_FUZZ_TRACE")) {
        std::fprintf(stderr, "goods file: %s, %zu rows\n", ok ? "taken" : "refused", rows.size());
        for (const TCsvProblem& p : problems)
            std::fprintf(stderr, "  %s\n", ProblemText(p).c_str());
    }
    CheckProblems(problems, lines);
    if (!ok) {
        CHECK(rows.empty() && !problems.empty());
        return;
    }
    CHECK(problems.empty() && !rows.empty());
    int lastLine = 0;
    for (const TGoodsRow& row : rows) {
        CHECK(row.Line > lastLine && row.Line <= lines);
        lastLine = row.Line;
        CHECK(row.Number >= 1 && row.Number <= GoodsNumberMax);
        CHECK(row.Kind <= 255 && row.Group <= 255 && row.Tare <= 65535);
        CHECK(row.Code <= 0xFFFFFF && row.Price <= 0xFFFFFF && row.Total <= 0xFFFFFF);
        CHECK(row.HasTotal || row.Total == 0);
        CHECK(ScaleTextProblem(row.Name1, GoodsNameWidth).empty());
        CHECK(ScaleTextProblem(row.Name2, GoodsNameWidth).empty());
        for (const std::string& line : row.Info)
            CHECK(ScaleTextProblem(line, GoodsInfoWidth).empty());
        for (const TGoodsRow& other : rows)
            CHECK(&other == &row || other.Number != row.Number);
    }

    // Every text the scale can hold has a byte in code page 1251, so Excel's save keeps it.
    Rewritten(rows, PlainGoodsFile, TTextEncoding::Utf8);
    Rewritten(rows, ExcelGoodsFile, TTextEncoding::Utf8);
    Rewritten(rows, ExcelGoodsFile, TTextEncoding::Cp1251);
    Rewritten(rows, ExcelGoodsFile, TTextEncoding::Cp866);
    Rewritten(rows, PlainGoodsFile, TTextEncoding::Cp866);

    // Every line beyond the format is named: no cap, at most twelve a row.
    const std::vector<TCsvProblem> beyond = InfoLineProblems(rows, allowed, &form);
    CHECK(beyond.size() <= rows.size() * GoodsInfoLines);
    for (const TCsvProblem& p : beyond)
        CHECK(p.Line >= 1 && p.Line <= lines && !p.Message.empty() && !p.Column.empty());
    if (allowed >= GoodsInfoLines) CHECK(beyond.empty());
}

// Records written by the record writer split back into the same fields.
void Records(const std::string& text, char separator) {
    std::vector<TCsvRecord> records;
    TCsvProblem problem;
    const bool ok = SplitCsv(text, records, problem, separator);
    const int lines = LineCount(text);
    if (!ok) CHECK(problem.Line >= 1 && problem.Line <= lines && !problem.Message.empty());
    std::string written;
    std::vector<std::vector<std::string>> expected;
    for (const TCsvRecord& record : records) {
        CHECK(record.Line >= 1 && record.Line <= lines && !record.Fields.empty());
        std::vector<std::string> fields;
        for (const TCsvField& field : record.Fields) {
            CHECK(field.Line >= record.Line && field.Line <= lines);
            fields.push_back(field.Text);
        }
        // A record of one empty field is written as an empty line, which holds no record.
        if (fields.size() == 1 && fields[0].empty()) continue;
        written += CsvLine(fields, separator);
        expected.push_back(fields);
    }
    // A first field that begins with a byte-order mark would be taken for the file's own.
    if (written.compare(0, 3, "\xEF\xBB\xBF") == 0) return;
    std::vector<TCsvRecord> again;
    CHECK(SplitCsv(written, again, problem, separator));
    CHECK(again.size() == expected.size());
    for (size_t r = 0; r < again.size(); ++r) {
        CHECK(again[r].Fields.size() == expected[r].size());
        for (size_t f = 0; f < expected[r].size(); ++f)
            CHECK(again[r].Fields[f].Text == expected[r][f]);
    }
}

// The fields of one row under a full header, the row written by the record writer: the fuzzer's
// bytes go straight into the values, where the range checks are.
void OneRow(const std::string& text, int allowed) {
    std::vector<std::string> header, values;
    for (const TGoodsColumn& column : GoodsColumns())
        header.push_back(column.Name);
    size_t from = 0;
    while (values.size() < header.size()) {
        const size_t end = text.find('\x1F', from);
        values.push_back(from <= text.size()
                             ? text.substr(from, end == std::string::npos ? std::string::npos : end - from)
                             : std::string());
        from = end == std::string::npos ? text.size() + 1 : end + 1;
    }
    GoodsFile(CsvLine(header) + CsvLine(values), allowed, TTextEncoding::Auto);
}

void ShelfLifeTexts(const std::string& text) {
    TShelfLife value{};
    std::string why;
    if (ParseShelfLifeText(text, value, why)) {
        // The goods file's own text for it reads back as the same value.
        TShelfLife again{};
        std::string unused;
        const std::string shown = ShelfLifeText(value);
        CHECK(ParseShelfLifeText(shown, again, unused) && again == value);
        if (ShelfLifeIsDate(value)) {
            CHECK(IsCalendarDate(value[2], value[1], 2000 + value[0]));
            CHECK(DateTextForPattern("dd.MM.yyyy", value) == shown);
        }
    } else {
        CHECK(!why.empty());
    }

    TShelfLife fromComponent{};
    if (ShelfLifeOfComponentText(text, fromComponent)) CHECK(fromComponent[2] != 0);
    // What the component shows for a date value ("%02u.%02u.%02u", day, month, year byte) reads back.
    if (text.size() >= 3) {
        const TShelfLife v{uint8_t(text[0]), uint8_t(text[1]), uint8_t(text[2] | 1)};
        char shown[16];
        std::snprintf(shown, sizeof shown, "%02u.%02u.%02u", unsigned(v[2]), unsigned(v[1]), unsigned(v[0]));
        TShelfLife back{};
        CHECK(ShelfLifeOfComponentText(shown, back) && back == v);
        (void)DateTextForPattern(text, v);  // any pattern, quotes unbalanced or not
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int allowed = int(data[1] % 16) - 2;  // -2..13
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    switch (data[0] % 8) {
    case 1: GoodsFile(text, allowed, TTextEncoding::Utf8); break;
    case 2: GoodsFile(text, allowed, TTextEncoding::Cp1251); break;
    case 3: OneRow(text, allowed); break;
    case 4: Records(text, ','); break;
    case 5: ShelfLifeTexts(text); break;
    case 6: Records(text, ';'); break;
    case 7: GoodsFile(text, allowed, TTextEncoding::Cp866); break;
    default: GoodsFile(text, allowed, TTextEncoding::Auto); break;
    }
    return 0;
}
