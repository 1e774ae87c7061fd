/*
 * Turns CSV text into records and fields, and fields back into CSV text. SplitCsv walks the text
 * with one TScanner and hands a field that opens with a quote to ScanQuoted, which moves the same
 * scanner on. The scanner's line count gives each record, field and syntax problem its line. The
 * first syntax error ends the walk through Fail. CsvField and CsvLine go the other way and keep no
 * state.
 */
#include "CsvRecords.h"
#include "Texts.h"

std::string ProblemText(const TCsvProblem& problem) {
    const std::string line = std::to_string(problem.Line);
    return problem.Column.empty() ? Say(TText::ProblemAtLine, {line, problem.Message})
                                  : Say(TText::ProblemAtColumn, {line, problem.Column, problem.Message});
}

namespace {

// The scanner's position; a CRLF pair counts as one line break.
struct TScanner {
    const std::string& Text;
    size_t Pos = 0;
    int Line = 1;

    bool AtEnd() const { return Pos >= Text.size(); }
    char Peek() const { return Text[Pos]; }
    bool AtLineBreak() const { return !AtEnd() && (Peek() == '\n' || Peek() == '\r'); }
    // Call it only on a line break, since Peek has no bounds check. A lone CR counts as a break
    // too.
    void SkipLineBreak() {
        if (Peek() == '\r' && Pos + 1 < Text.size() && Text[Pos + 1] == '\n') ++Pos;
        ++Pos;
        ++Line;
    }
};

bool Fail(TCsvProblem& problem, int line, const std::string& message) {
    problem = TCsvProblem{line, std::string(), message};
    return false;
}

// A quoted field, the scanner on its opening quote; leaves the scanner after the closing quote.
bool ScanQuoted(TScanner& s, TCsvField& field, TCsvProblem& problem) {
    ++s.Pos;
    while (true) {
        if (s.AtEnd()) return Fail(problem, field.Line, Say(TText::CsvUnclosedQuote));
        const char c = s.Peek();
        if (c == '"') {
            // Two quotes in a row are one literal quote, so "a""b" yields a"b. The bounds test
            // makes a quote that is the last byte a closing one.
            if (s.Pos + 1 < s.Text.size() && s.Text[s.Pos + 1] == '"') {
                field.Text += '"';
                s.Pos += 2;
                continue;
            }
            ++s.Pos;
            return true;
        }
        // Taken through SkipLineBreak, not the plain copy below, so that Line keeps counting
        // inside quotes.
        if (s.AtLineBreak()) {
            // The break is part of the field, as the file has it.
            const size_t from = s.Pos;
            s.SkipLineBreak();
            field.Text.append(s.Text, from, s.Pos - from);
            continue;
        }
        field.Text += c;
        ++s.Pos;
    }
}

}  // namespace

bool SplitCsv(const std::string& text, std::vector<TCsvRecord>& records, TCsvProblem& problem, char separator) {
    records.clear();
    TScanner s{text};
    // The mark is stepped over, not cut off, so Begin and End stay offsets into the text as passed
    // in.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) s.Pos = 3;
    while (!s.AtEnd()) {
        TCsvRecord record;
        record.Line = s.Line;
        // Runs once more after a separator even at the end of the text: "a," gives two fields, the
        // second empty.
        while (true) {
            TCsvField field;
            field.Line = s.Line;
            field.Begin = s.Pos;
            if (!s.AtEnd() && s.Peek() == '"') {
                field.Quoted = true;
                if (!ScanQuoted(s, field, problem)) return false;
                if (!s.AtEnd() && s.Peek() != separator && !s.AtLineBreak())
                    return s.Line > field.Line
                               ? Fail(problem, field.Line, Say(TText::CsvQuoteRunsOn, {std::to_string(s.Line)}))
                               : Fail(problem, s.Line, Say(TText::CsvTextAfterQuote));
            } else {
                while (!s.AtEnd() && s.Peek() != separator && !s.AtLineBreak()) {
                    if (s.Peek() == '"') return Fail(problem, s.Line, Say(TText::CsvQuoteInside));
                    field.Text += s.Peek();
                    ++s.Pos;
                }
            }
            field.End = s.Pos;
            record.Fields.push_back(std::move(field));
            if (!s.AtEnd() && s.Peek() == separator) {
                ++s.Pos;
                continue;
            }
            break;
        }
        if (!s.AtEnd()) s.SkipLineBreak();
        // A line holding just "" or a lone separator is still a record.
        const bool blank = record.Fields.size() == 1 && !record.Fields[0].Quoted && record.Fields[0].Text.empty();
        if (!blank) records.push_back(std::move(record));
    }
    return true;
}

std::string CsvField(const std::string& text, char separator) {
    // Spaces at the ends force quotes, tabs there do not; front() and back() need the test for
    // empty text.
    const bool quote = text.find_first_of(std::string("\"\r\n") + separator) != std::string::npos ||
                       (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quote) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string CsvLine(const std::vector<std::string>& fields, char separator) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) line += separator;
        line += CsvField(fields[i], separator);
    }
    return line + "\r\n";
}
