// The goods file: CSV with a header row and one row per goods entry, the information lines as
// columns. The reader takes the forms Excel and editors save (UTF-8, code page 1251 or UTF-16,
// ',', ';' or tabs between fields, a decimal comma or point, thousands grouped by a space or a
// no-break space, the header's names in English or Russian in any case), checks every row
// before the tool sends anything, and names each bad field by its line and column; the writer
// makes a file that the reader takes back unchanged, in the tool's own form or in the form
// Russian Excel opens directly.
//
// Columns (the header names them, in any order): number, kind, group, code, price, tare,
// shelf_life, name1, name2 are required; info1..info12 and total may be left out. total is what
// the scale has accumulated: written by a receive, never sent.
//
// Pure code: no system calls, nothing thrown; safe on any input (it is fuzzed).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include "CsvDialect.h"
#include "CsvRecords.h"
#include "ShelfLife.h"

constexpr int GoodsInfoLines = 12;
constexpr size_t GoodsNameWidth = 24;
constexpr size_t GoodsInfoWidth = 48;
// The component keeps goods numbers 1..999 for a goods entry that a script writes.
constexpr unsigned GoodsNumberMax = 999;

struct TGoodsRow {
    int Line = 0;  // the file's line where the row begins (0 for a row not read from a file)
    unsigned Number = 0;
    unsigned Kind = 0;
    unsigned Group = 0;
    std::uint32_t Code = 0;   // 24 bits
    std::uint32_t Price = 0;  // hundredths of the currency unit, 24 bits
    unsigned Tare = 0;
    TShelfLife ShelfLife{0, 0, 0};
    std::string Name1, Name2;                      // UTF-8
    std::array<std::string, GoodsInfoLines> Info;  // UTF-8; "" for a line not given
    bool HasTotal = false;
    std::uint32_t Total = 0;  // 24 bits
};

// One column of the file.
enum class TGoodsColumnKind { Number, Kind, Group, Code, Price, Tare, ShelfLife, Name1, Name2, Info, Total };
struct TGoodsColumn {
    const char* Name;         // as the tool writes it
    const char* RussianName;  // as a Russian table names it (the reader takes both)
    TGoodsColumnKind Kind;
    bool Required;
};
// Every column, in the order the writer puts them.
extern const std::vector<TGoodsColumn>& GoodsColumns();

// How the file was read, and what the reader found beside the rows.
struct TGoodsFileForm {
    TTextEncoding Encoding = TTextEncoding::Utf8;
    char Separator = ',';
    // Every column of GoodsColumns() named as the file's header names it (the tool's own name
    // for a column the header lacks), so that a problem found later speaks the header's language.
    std::vector<std::string> ColumnNames;
    // Problems past the MaxProblems listed: counted, not kept.
    size_t UnlistedProblems = 0;
    // The file holds nothing (at most blank lines): no header, no rows, no other problem.
    bool Empty = false;
};

// Reads the whole file. True with every row when the file is sound; false with the problems
// found (at most MaxProblems, in file order) and no rows otherwise. Rows whose fields are all
// empty (the ";;;" lines Excel writes below a table) hold no goods and are skipped.
// `text` is UTF-8 (see ReadText); the separator is found from the header row.
constexpr size_t MaxProblems = 50;
bool ParseGoodsCsv(const std::string& text, std::vector<TGoodsRow>& rows, std::vector<TCsvProblem>& problems,
                   TGoodsFileForm* form = nullptr);

// The file's bytes as they are: read in one encoding by ReadText (Auto: see there), then as
// ParseGoodsCsv does; a line not in the file's encoding is a problem of the field it is in.
// `form`, when given, says how the file was read.
bool ParseGoodsFile(const std::string& bytes, TTextEncoding encoding, std::vector<TGoodsRow>& rows,
                    std::vector<TCsvProblem>& problems, TGoodsFileForm* form = nullptr);

// "FILE: read as UTF-8, fields separated by ';'".
std::string GoodsFileFormText(const std::string& file, const TGoodsFileForm& form);
// The problems, one line each as "FILE: line 5, column Цена: ...", at most MaxProblems of them,
// then how many more there are (those past MaxProblems and `unlisted`).
std::string ProblemListText(const std::string& file, const std::vector<TCsvProblem>& problems, size_t unlisted);

// How the writer writes: the tool's own form (',', UTF-8, decimal point, English names), or what
// Russian Excel opens directly (';', UTF-8 with a byte-order mark, decimal comma, Russian names).
// Both end lines with CRLF.
struct TGoodsFileStyle {
    char Separator;
    bool ByteOrderMark;
    char DecimalMark;
    bool RussianNames;
};
constexpr TGoodsFileStyle PlainGoodsFile{',', false, '.', false};
constexpr TGoodsFileStyle ExcelGoodsFile{';', true, ',', true};

// The file for these rows: the header and one line per row. total is written only for rows that
// have it.
std::string WriteGoodsCsv(const std::vector<TGoodsRow>& rows, const TGoodsFileStyle& style = PlainGoodsFile);

// Rows that give information lines beyond the `allowed` lines of the scale's label format: such a
// line would not reach the scale, so it is a problem, named by the row's line and the column (as
// `form`'s header names it, when given). Every one of them: at most 12 for each of 999 numbers.
std::vector<TCsvProblem> InfoLineProblems(const std::vector<TGoodsRow>& rows, int allowed,
                                          const TGoodsFileForm* form = nullptr);
// A column as the header of `form` names it; its own name when `form` is null or lacks it.
std::string ColumnNameIn(const TGoodsFileForm* form, const char* name);

// Price text in hundredths: "1234.56" for 123456 ("1234,56" with a decimal comma).
std::string PriceText(std::uint32_t hundredths, char decimalMark = '.');
