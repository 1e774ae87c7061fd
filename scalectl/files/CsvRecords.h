// CSV records as RFC 4180 has them: fields separated by commas (or by semicolons, as Excel writes
// them where the decimal mark is a comma), records by CRLF (a lone LF is taken too), a field in double quotes may hold
// commas, line breaks and doubled quotes. Every field remembers the line of the file it begins on, so that an error can
// name it even after a quoted field that spans lines.
//
// Pure code: no system calls, nothing thrown; safe on any input (it is fuzzed).
#pragma once
#include <string>
#include <vector>

// One finding about the file, with where it is: the 1-based line and the column's name (empty
// when the problem is not in one column).
struct TCsvProblem {
    int Line = 0;
    std::string Column;
    std::string Message;
};

// "line 5, column price: ..." (or "line 5: ..." without a column).
std::string ProblemText(const TCsvProblem& problem);

struct TCsvField {
    std::string Text;
    int Line = 0;
    bool Quoted = false;
    size_t Begin = 0, End = 0;  // where the field stands in the text, its quotes included
};

struct TCsvRecord {
    std::vector<TCsvField> Fields;
    int Line = 0;  // where the record begins
};

// Splits text into records. A UTF-8 byte-order mark at the start is skipped; a line that holds
// nothing at all is no record. False, with the problem, on a quote where none may stand or a
// quoted field that never ends; `records` then holds the records before it. A quoted field that
// runs on over lines into text after its closing quote is named on the line where it opens: a
// quote left open there is what went wrong.
bool SplitCsv(const std::string& text, std::vector<TCsvRecord>& records, TCsvProblem& problem, char separator = ',');

// A field as it is written: quoted when it holds the separator, a quote, a line break or blanks at
// its ends (so that editors do not trim them), with quotes doubled.
std::string CsvField(const std::string& text, char separator = ',');
// A record: the fields joined by the separator, ended by CRLF.
std::string CsvLine(const std::vector<std::string>& fields, char separator = ',');
