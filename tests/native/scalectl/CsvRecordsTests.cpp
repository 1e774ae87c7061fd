// Records and fields as RFC 4180 has them, with the line each field begins on.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "CsvRecords.h"

namespace {

// Feeds CSV text to SplitCsv and compares the records, field texts and starting lines that come
// back, then turns to its error lines and to the writers CsvField and CsvLine. FieldsOf reduces
// the records to bare texts, so a whole result compares with a nested literal, while the line
// numbers are compared on their own. The last step of the path is a round trip: what CsvLine
// writes must pass through SplitCsv unchanged. SplitCsv returns false on bad input and describes
// it in a TCsvProblem, whose line and message the error tests inspect.
struct TSplitCase {
    const char* Label;
    std::string Text;
    // One inner list for each record, in the order of Lines, so both must have the same length.
    std::vector<std::vector<std::string>> Fields;
    std::vector<int> Lines;  // where each record begins
};

std::vector<std::vector<std::string>> FieldsOf(const std::vector<TCsvRecord>& records) {
    std::vector<std::vector<std::string>> fields;
    for (const TCsvRecord& r : records) {
        // The inner list is opened before the fields are copied: back() then has something to
        // refer to, and a record without fields would still show up in the comparison.
        fields.emplace_back();
        for (const TCsvField& f : r.Fields)
            fields.back().push_back(f.Text);
    }
    return fields;
}

}  // namespace

TEST(CsvRecords, SplitsRecordsAndKeepsTheirLines) {
    const std::vector<TSplitCase> cases = {
        {"plain LF", "a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}, {1, 2}},
        {"CRLF and no final break", "a,b\r\n1,2", {{"a", "b"}, {"1", "2"}}, {1, 2}},
        {"empty fields", ",,\n", {{"", "", ""}}, {1}},
        {"quoted comma", "\"x,y\",z\n", {{"x,y", "z"}}, {1}},
        {"doubled quotes", "\"say \"\"hi\"\"\"\n", {{"say \"hi\""}}, {1}},
        {"quoted line break moves the next record's line", "\"a\nb\",c\nd,e\n", {{"a\nb", "c"}, {"d", "e"}}, {1, 3}},
        {"quoted CRLF counts as one line", "\"a\r\nb\r\nc\"\r\nd\r\n", {{"a\r\nb\r\nc"}, {"d"}}, {1, 4}},
        {"blank lines are no records", "a\n\n\nb\n", {{"a"}, {"b"}}, {1, 4}},
        {"byte-order mark skipped", "\xEF\xBB\xBFnumber\n", {{"number"}}, {1}},
        {"Cyrillic passes as bytes", "Сыр,\"Хлеб, ржаной\"\n", {{"Сыр", "Хлеб, ржаной"}}, {1}},
        {"quoted empty line is a record", "\"\"\n", {{""}}, {1}},
    };
    for (const TSplitCase& c : cases) {
        std::vector<TCsvRecord> records;
        TCsvProblem problem;
        // A failed split ends the test here, since the records could not be compared sensibly.
        ASSERT_TRUE(SplitCsv(c.Text, records, problem)) << c.Label << ": " << ProblemText(problem);
        EXPECT_EQ(FieldsOf(records), c.Fields) << c.Label;
        std::vector<int> lines;
        for (const TCsvRecord& r : records)
            lines.push_back(r.Line);
        EXPECT_EQ(lines, c.Lines) << c.Label;
    }
}

TEST(CsvRecords, FieldKnowsTheLineItBeginsOn) {
    std::vector<TCsvRecord> records;
    TCsvProblem problem;
    ASSERT_TRUE(SplitCsv("a,\"multi\nline\",c\n", records, problem));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Fields[1].Line, 1);
    EXPECT_EQ(records[0].Fields[2].Line, 2);
}

TEST(CsvRecords, SyntaxErrorsNameTheirLine) {
    struct TCase {
        const char* Label;
        std::string Text;
        int Line;
        const char* Fragment;
    };
    const std::vector<TCase> cases = {
        {"quote never closed", "a,b\n1,\"open\n\n", 2, "never closed"},
        {"quote inside an unquoted field", "a,b\nx\"y,2\n", 2, "quote inside"},
        {"text after the closing quote", "a\n\"x\"y\n", 2, "after the closing quote"},
        {"after a multi-line field", "a\n\"1\n2\"\nz\"\n", 4, "quote inside"},
    };
    for (const TCase& c : cases) {
        std::vector<TCsvRecord> records;
        TCsvProblem problem;
        EXPECT_FALSE(SplitCsv(c.Text, records, problem)) << c.Label;
        EXPECT_EQ(problem.Line, c.Line) << c.Label;
        // Looking for a fragment leaves the rest of the message free to be reworded.
        EXPECT_NE(problem.Message.find(c.Fragment), std::string::npos) << c.Label << ": " << problem.Message;
    }
}

TEST(CsvRecords, WriterQuotesOnlyWhatNeedsIt) {
    // An empty text stays unquoted, while blanks at the edges call for quotes just as a comma, a
    // quote or a line break does.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "plain"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {" padded ", "\" padded \""},
        {"Колбаса", "Колбаса"},
    };
    for (const auto& [text, written] : cases)
        EXPECT_EQ(CsvField(text), written) << text;
    // The empty last field shows only as the trailing comma, and the line ends in CRLF.
    EXPECT_EQ(CsvLine({"1", "a,b", ""}), "1,\"a,b\",\r\n");
}

TEST(CsvRecords, WrittenFieldsReadBackUnchanged) {
    const std::vector<std::string> fields = {"", " x ", "\"", "a,\"b\"\r\nc", "Ёё №5", ",,"};
    std::vector<TCsvRecord> records;
    TCsvProblem problem;
    // The same line is written twice, so the second record comes out right only if the reader
    // ended the first one at the proper place.
    ASSERT_TRUE(SplitCsv(CsvLine(fields) + CsvLine(fields), records, problem));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(FieldsOf(records)[1], fields);
    EXPECT_EQ(records[1].Line, 3);  // the first record spans two lines
}

// A quote left open on one line runs the field on to the next quote of the file; the error is
// the line where it opened, not where the scanner noticed.
TEST(CsvRecords, AnUnclosedQuoteIsNamedOnTheLineItOpens) {
    struct TCase {
        const char* Label;
        std::string Text;
        int Line;
    };
    std::string before = "a;b\n";
    for (int line = 2; line < 10; ++line)
        before += std::to_string(line) + ";x\n";
    const std::vector<TCase> cases = {
        {"the next quoted field closes it", before + "10;\"Сыр\n11;\"Хлеб\"\n12;y\n", 10},
        {"a quote later in the next line closes it", before + "10;\"Сыр\n11;Хлеб \"Бородинский\"\n", 10},
        {"never closed", before + "10;\"Сыр\n11;y\n", 10},
    };
    for (const TCase& c : cases) {
        std::vector<TCsvRecord> records;
        TCsvProblem problem;
        EXPECT_FALSE(SplitCsv(c.Text, records, problem, ';')) << c.Label;
        EXPECT_EQ(problem.Line, c.Line) << c.Label << ": " << ProblemText(problem);
    }
}
