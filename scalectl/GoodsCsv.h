// The goods file: CSV with a header row and one row per goods entry, the information lines as
// columns. The reader takes the forms Excel and editors save (UTF-8 or code page 1251, ',' or
// ';' between fields, a decimal comma or point, the header's names in English or Russian in any
// case), checks every row before the tool sends anything, and names each bad field by its line
// and column; the writer makes a file that the reader takes back unchanged, in the tool's own
// form or in the form Russian Excel opens directly.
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

// Reads the whole file. True with every row when the file is sound; false with the problems
// found (at most MaxProblems, in file order) and no rows otherwise.
// `text` is UTF-8 (see DecodeText); the separator is found from the header row.
constexpr size_t MaxProblems = 50;
bool ParseGoodsCsv(const std::string& text, std::vector<TGoodsRow>& rows, std::vector<TCsvProblem>& problems);

// The file's bytes as they are: decoded by `encoding` (Auto: UTF-8, else code page 1251), then
// read as ParseGoodsCsv does. `form`, when given, says how the file was read.
struct TGoodsFileForm {
    TTextEncoding Encoding = TTextEncoding::Utf8;
    char Separator = ',';
};
bool ParseGoodsFile(const std::string& bytes, TTextEncoding encoding, std::vector<TGoodsRow>& rows,
                    std::vector<TCsvProblem>& problems, TGoodsFileForm* form = nullptr);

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
// line would not reach the scale, so it is a problem, named by the row's line and the column.
std::vector<TCsvProblem> InfoLineProblems(const std::vector<TGoodsRow>& rows, int allowed);

// Price text in hundredths: "1234.56" for 123456 ("1234,56" with a decimal comma).
std::string PriceText(std::uint32_t hundredths, char decimalMark = '.');
