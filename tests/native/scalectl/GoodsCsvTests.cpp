// The goods file: what the reader takes, what it refuses (named by line and column), and that
// the writer's file reads back as the same rows.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "GoodsCsv.h"

namespace {

// Builds goods files as text, runs them through ParseGoodsCsv and checks the rows it yields or the
// problems it names by line and column. Most cases start from one good row and change a single
// column with RowWith, so a problem can come only from that change. Parse gathers the result, the
// rows and the problems in one value. Header and GoodRow must keep the same twelve columns in the
// same order, because the cases address a column by its index. WriteGoodsCsv is tested by reading
// its output back, and InfoLineProblems and PriceText are called directly.
const std::string Header = "number,kind,group,code,price,tare,shelf_life,name1,name2,info1,info2,total\n";
const std::vector<std::string> GoodRow = {"7",          "1",       "2",       "200001",       "12.34", "5",
                                          "31.12.2025", "Колбаса", "Весовая", "Состав: мясо", "",      ""};

// The good row with one column replaced.
std::string RowWith(size_t column, const std::string& value) {
    // Works on a copy, so GoodRow stays the same for the next case.
    std::vector<std::string> fields = GoodRow;
    // The value goes in as it stands, without CSV quoting: one that holds a comma must bring its
    // own quotes, as "3,5" does. The index is not checked and must be below 12.
    fields[column] = value;
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i)
        line += (i ? "," : "") + fields[i];
    return line + "\n";
}

// Puts 7 where 7 already stands, which gives the good row unchanged. Its number matters to the
// tests that look for duplicates.
std::string GoodLine() { return RowWith(0, "7"); }

// Ok is what the parser returned; Rows and Problems are what it filled in.
struct TParsed {
    bool Ok;
    std::vector<TGoodsRow> Rows;
    std::vector<TCsvProblem> Problems;
};

TParsed Parse(const std::string& text) {
    TParsed p;
    p.Ok = ParseGoodsCsv(text, p.Rows, p.Problems);
    return p;
}

}  // namespace

TEST(GoodsCsv, ReadsEveryFieldOfAGoodRow) {
    const TParsed p = Parse(Header +
                            "\"17\",255,0,16777215,\"12 34,5\",65535,300,\"Хлеб \"\"Бородинский\"\"\", ,Ёё №1,"
                            "\"t +2 °C, 48 ч\",999\n");
    ASSERT_FALSE(p.Ok);  // "12 34,5" has a blank inside that groups no thousands: not a price
    ASSERT_EQ(p.Problems.size(), 1u);
    EXPECT_EQ(p.Problems[0].Column, "price");

    // The same row with the blank taken out of the price, which is now the only difference from
    // the refused file above.
    const TParsed q = Parse(Header +
                            "17,255,0,16777215,\"1234,5\",65535,300,\"Хлеб \"\"Бородинский\"\"\", ,Ёё №1,"
                            "\"t +2 °C, 48 ч\",999\n");
    // The streamed text is evaluated only on failure, so a good parse never reaches for
    // Problems[0].
    ASSERT_TRUE(q.Ok) << ProblemText(q.Problems[0]);
    ASSERT_EQ(q.Rows.size(), 1u);
    const TGoodsRow& r = q.Rows[0];
    EXPECT_EQ(r.Line, 2);
    EXPECT_EQ(r.Number, 17u);
    EXPECT_EQ(r.Kind, 255u);
    EXPECT_EQ(r.Group, 0u);
    EXPECT_EQ(r.Code, 16777215u);
    // Prices are held in hundredths: 1234,5 becomes 123450. A comma is taken as the decimal mark.
    EXPECT_EQ(r.Price, 123450u);
    EXPECT_EQ(r.Tare, 65535u);
    // A shelf life given as a number is split into bytes, lowest first: 300 is 1 * 256 + 44.
    EXPECT_EQ(r.ShelfLife, (TShelfLife{44, 1, 0}));
    EXPECT_EQ(r.Name1, "Хлеб \"Бородинский\"");
    // A name made of one blank is kept and not trimmed to nothing.
    EXPECT_EQ(r.Name2, " ");
    EXPECT_EQ(r.Info[0], "Ёё №1");
    EXPECT_EQ(r.Info[1], "t +2 °C, 48 ч");
    // The header has no info3 column, so that line stays empty.
    EXPECT_EQ(r.Info[2], "");
    EXPECT_TRUE(r.HasTotal);
    EXPECT_EQ(r.Total, 999u);
}

TEST(GoodsCsv, BadFieldIsNamedByLineAndColumn) {
    struct TCase {
        const char* Label;
        size_t Column;
        std::string Value;
        const char* ColumnName;
        const char* Fragment;
    };
    const std::string long25(25, 'x');
    const std::string long49(49, 'y');
    // Numbers are tried one step past their limits. The price limit follows from hundredths:
    // 167772.16 would be 16777216, one more than 24 bits hold. Field widths count characters, not
    // bytes: the Cyrillic name takes 26 bytes of UTF-8 but is reported as 25 characters.
    const std::vector<TCase> cases = {
        {"number not a number", 0, "7a", "number", "not a whole number"},
        {"number 0", 0, "0", "number", "out of range 1..999"},
        {"number above 999", 0, "1000", "number", "out of range 1..999"},
        {"negative number", 0, "-5", "number", "not a whole number"},
        {"empty number", 0, "", "number", "is empty"},
        {"kind 256", 1, "256", "kind", "out of range 0..255"},
        {"group with a fraction", 2, "1.5", "group", "not a whole number"},
        {"code past 24 bits", 3, "16777216", "code", "out of range 0..16777215"},
        {"very long code", 3, "99999999999999999999", "code", "out of range"},
        {"price with three decimals", 4, "1.234", "price", "at most two decimals"},
        {"price past 24 bits", 4, "167772.16", "price", "out of range 0..167772.15"},
        {"price as a word", 4, "cheap", "price", "not a price"},
        {"price without digits after the point", 4, "12.", "price", "not a price"},
        {"tare 65536", 5, "65536", "tare", "out of range 0..65535"},
        {"shelf life 65536", 6, "65536", "shelf_life", "out of range 0..65535"},
        {"shelf life 31 February", 6, "31.02.2025", "shelf_life", "not a date"},
        {"shelf life before 2000", 6, "01.01.1999", "shelf_life", "out of range 2000..2255"},
        {"shelf life word", 6, "soon", "shelf_life", "neither a number"},
        {"name of 25 characters", 7, long25, "name1", "has 25 characters, the field holds 24"},
        {"Cyrillic name of 25 characters", 8, "Ж" + std::string(24, 'a'), "name2", "has 25 characters"},
        {"dash the scale lacks", 7, "Сыр — твёрдый", "name1", "U+2014"},
        {"euro sign", 8, "5 €", "name2", "U+20AC"},
        {"tab", 7, "a\tb", "name1", "U+0009"},
        {"invalid UTF-8", 7, "\xC3\x28", "name1", "not valid UTF-8"},
        {"info line of 49 characters", 9, long49, "info1", "has 49 characters, the field holds 48"},
        {"total not a number", 11, "x", "total", "not a whole number"},
    };
    for (const TCase& c : cases) {
        const TParsed p = Parse(Header + GoodLine() + RowWith(c.Column, c.Value));
        EXPECT_FALSE(p.Ok) << c.Label;
        EXPECT_TRUE(p.Rows.empty()) << c.Label;
        ASSERT_EQ(p.Problems.size(), 1u) << c.Label;
        EXPECT_EQ(p.Problems[0].Line, 3) << c.Label;
        EXPECT_EQ(p.Problems[0].Column, c.ColumnName) << c.Label;
        EXPECT_NE(p.Problems[0].Message.find(c.Fragment), std::string::npos)
            << c.Label << ": " << p.Problems[0].Message;
    }
}

TEST(GoodsCsv, ValuesAtTheirLimitsAreTaken) {
    // Besides the limits themselves, this covers the looser forms the reader takes: leading zeros,
    // blanks around a number, a quoted decimal comma, a date with one-digit day and month and a
    // two-digit year, and an empty shelf life or total.
    const std::vector<std::pair<size_t, std::string>> cases = {{0, "1"},
                                                               {0, "999"},
                                                               {0, "007"},
                                                               {1, "0"},
                                                               {1, " 255 "},
                                                               {3, "0"},
                                                               {4, "0"},
                                                               {4, "167772.15"},
                                                               {4, "\"3,5\""},
                                                               {5, "0"},
                                                               {6, ""},
                                                               {6, "0"},
                                                               {6, "65535"},
                                                               {6, "29.02.2024"},
                                                               {6, "1.1.00"},
                                                               {6, "31.12.2255"},
                                                               {7, std::string(24, 'x')},
                                                               {7, "Ёжик в тумане №5 · 2°"},
                                                               {9, std::string(48, 'y')},
                                                               {11, ""}};
    for (const auto& [column, value] : cases) {
        const TParsed p = Parse(Header + RowWith(column, value));
        // The check for an empty list keeps the message from reading Problems[0] should the parser
        // fail without naming a problem.
        EXPECT_TRUE(p.Ok) << column << " '" << value << "': " << (p.Problems.empty() ? "" : ProblemText(p.Problems[0]));
    }
}

TEST(GoodsCsv, HeaderProblemsAreNamed) {
    struct TCase {
        const char* Label;
        std::string Text;
        const char* Column;
        const char* Fragment;
    };
    // Column is empty where the problem concerns the file or the header as a whole. An unknown
    // column is given in quotes, a known one without them.
    const std::vector<TCase> cases = {
        {"missing required column", "number,kind,group,code,tare,shelf_life,name1,name2\n1,0,0,0,0,0,a,b\n", "price",
         "no such column"},
        {"unknown column", "number,kind,group,code,price,tare,shelf_life,name1,name2,colour\n", "'colour'",
         "unknown column"},
        {"column twice", "number,kind,group,code,price,tare,shelf_life,name1,name2,name1\n", "name1", "twice"},
        {"empty file", "", "", "empty"},
        {"header only", Header, "", "no goods rows"},
        {"semicolons and commas in the header", "number;kind,group\n1;2;3\n", "", "both ',' and ';'"},
    };
    for (const TCase& c : cases) {
        const TParsed p = Parse(c.Text);
        EXPECT_FALSE(p.Ok) << c.Label;
        ASSERT_FALSE(p.Problems.empty()) << c.Label;
        EXPECT_EQ(p.Problems[0].Line, 1) << c.Label;
        EXPECT_EQ(p.Problems[0].Column, c.Column) << c.Label;
        EXPECT_NE(p.Problems[0].Message.find(c.Fragment), std::string::npos)
            << c.Label << ": " << p.Problems[0].Message;
    }
}

TEST(GoodsCsv, ColumnsMayStandInAnyOrderAndOptionalOnesMayBeLeftOut) {
    // The columns run in reverse, so the last value, 6, is the goods number and the 2 in the price
    // column becomes 200 hundredths. Reading by position instead of by header name would mix them
    // up.
    const TParsed p = Parse("name2,name1,shelf_life,tare,price,code,group,kind,number\nb,a,,1,2,3,4,5,6\n");
    ASSERT_TRUE(p.Ok);
    EXPECT_EQ(p.Rows[0].Number, 6u);
    EXPECT_EQ(p.Rows[0].Kind, 5u);
    EXPECT_EQ(p.Rows[0].Price, 200u);
    EXPECT_EQ(p.Rows[0].Name1, "a");
    // A missing total column leaves the flag unset, which keeps it apart from a total of 0.
    EXPECT_FALSE(p.Rows[0].HasTotal);
}

TEST(GoodsCsv, EveryBadRowIsReportedAndLinesCountEmbeddedBreaks) {
    // Line 2: a good row whose second name spans lines 2..4, so it is bad (a line break is a
    // control character, and most often a quote left open) and the next row begins on line 5.
    const std::string text = Header + "1,0,0,0,1.00,0,0,a,\"x\ny\nz\",,,\n" + "2,0,0,0,1.005,0,0,a,b,,,\n" + "3,0,0\n" +
                             GoodLine() + RowWith(11, "5");  // duplicate of goods 7 on line 8
    const TParsed p = Parse(text);
    EXPECT_FALSE(p.Ok);
    EXPECT_TRUE(p.Rows.empty());
    // The problems come in the order of the file, one for each bad row; a bad row does not stop
    // the reading of those after it.
    ASSERT_EQ(p.Problems.size(), 4u);
    EXPECT_EQ(ProblemText(p.Problems[0]),
              "line 2, column name2: the field runs on from this line to line 4: either the quote that opens it is "
              "not closed on this line, or the cell holds a line break, which the scale cannot hold");
    EXPECT_EQ(p.Problems[1].Line, 5);
    EXPECT_EQ(p.Problems[1].Column, "price");
    EXPECT_EQ(ProblemText(p.Problems[2]), "line 6: the row has 3 fields, the header has 12");
    EXPECT_EQ(ProblemText(p.Problems[3]), "line 8, column number: goods 7 is already on line 7");
}

TEST(GoodsCsv, ProblemsStopAtTheLimit) {
    std::string text = Header;
    // The number of bad rows must be at least MaxProblems, or the list would never reach the
    // limit.
    for (int i = 0; i < 200; ++i)
        text += RowWith(1, "x");
    const TParsed p = Parse(text);
    EXPECT_FALSE(p.Ok);
    EXPECT_EQ(p.Problems.size(), MaxProblems);
}

TEST(GoodsCsv, WrittenFileReadsBackAsTheSameRows) {
    // Three rows with extreme values; what is not set below keeps its default and must survive the
    // trip too. Their numbers, 1, 999 and 500, are out of order on purpose of the comparison by
    // index, which also shows that the writer does not sort.
    std::vector<TGoodsRow> rows(3);
    rows[0].Number = 1;
    rows[0].Kind = 3;
    rows[0].Group = 250;
    rows[0].Code = 16777215;
    rows[0].Price = 5;
    rows[0].Tare = 65535;
    // A date is held as year since 2000, month and day, while the next row holds a plain number,
    // so both forms of shelf life are written and read.
    rows[0].ShelfLife = {25, 12, 31};
    rows[0].Name1 = "Колбаса, \"докторская\"";
    // The outer blanks survive because the writer puts such a field in quotes and the reader does
    // not trim names.
    rows[0].Name2 = "  с пробелами  ";
    rows[0].Info[0] = "Состав: мясо";
    // Only the first and the last info line are filled, so a shift of the empty ones between them
    // would show.
    rows[0].Info[11] = "последняя";
    rows[0].HasTotal = true;
    rows[0].Total = 16777215;
    rows[1].Number = 999;
    rows[1].Price = 16777215;
    rows[1].ShelfLife = ShelfLifeOfNumber(65535);
    rows[2].Number = 500;
    rows[2].ShelfLife = {255, 1, 1};

    const std::string text = WriteGoodsCsv(rows);
    // Cuts the text at the first CR, which leaves the header line alone. It must start at the very
    // first byte and name all twelve info columns, though most of them are empty here.
    EXPECT_EQ(
        text.substr(0, text.find('\r')),
        "number,kind,group,code,price,tare,shelf_life,name1,name2,info1,info2,info3,info4,info5,info6,info7,info8,"
        "info9,info10,info11,info12,total");
    const TParsed p = Parse(text);
    ASSERT_TRUE(p.Ok) << ProblemText(p.Problems[0]);
    ASSERT_EQ(p.Rows.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const TGoodsRow& a = rows[i];
        const TGoodsRow& b = p.Rows[i];
        // The line is checked against the position, as the rows written have no line set. The sum
        // holds because no field here contains a line break.
        EXPECT_EQ(b.Line, int(i) + 2);
        EXPECT_EQ(a.Number, b.Number);
        EXPECT_EQ(a.Kind, b.Kind);
        EXPECT_EQ(a.Group, b.Group);
        EXPECT_EQ(a.Code, b.Code);
        EXPECT_EQ(a.Price, b.Price);
        EXPECT_EQ(a.Tare, b.Tare);
        EXPECT_EQ(a.ShelfLife, b.ShelfLife);
        EXPECT_EQ(a.Name1, b.Name1);
        EXPECT_EQ(a.Name2, b.Name2);
        EXPECT_EQ(a.Info, b.Info);
        EXPECT_EQ(a.HasTotal, b.HasTotal);
        EXPECT_EQ(a.Total, b.Total);
    }
}

// The rows do not come from the parser, so their lines are set by hand. The second argument is the
// number of info lines the format allows.
TEST(GoodsCsv, InfoLinesBeyondTheLabelFormatAreProblems) {
    std::vector<TGoodsRow> rows(2);
    rows[0].Line = 2;
    rows[0].Info = {"a", "b", "c"};
    rows[1].Line = 3;
    rows[1].Info[1] = "b";
    EXPECT_TRUE(InfoLineProblems(rows, 4).empty());
    // With two lines allowed, only c in the first row is too many. The b in the second row sits in
    // info2 and still fits.
    const std::vector<TCsvProblem> two = InfoLineProblems(rows, 2);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(two[0].Line, 2);
    EXPECT_EQ(two[0].Column, "info3");
    // With none allowed, the three lines of the first row and the one of the second count, which
    // makes 4; empty lines are no problem.
    EXPECT_EQ(InfoLineProblems(rows, 0).size(), 4u);
}

TEST(GoodsCsv, PriceTextHasTwoDecimals) {
    EXPECT_EQ(PriceText(0), "0.00");
    // The hundredths are padded to two digits: 5 gives 0.05, not 0.5.
    EXPECT_EQ(PriceText(5), "0.05");
    EXPECT_EQ(PriceText(1234), "12.34");
    EXPECT_EQ(PriceText(16777215), "167772.15");
}

// Excel's number format with a group separator writes "1 190,00" (a no-break space, or a space);
// the rows of only separators it writes below the table hold no goods.
TEST(GoodsCsv, GroupedNumbersAreTakenAndEmptyRowsSkipped) {
    struct TCase {
        const char* Label;
        size_t Column;
        std::string Value;
        // Both values are listed for every case, so the column that was not changed must still
        // give the good row's 200001 or 1234.
        std::uint32_t Code, Price;
    };
    // Values with a decimal comma carry quotes, since the comma also separates the fields. The
    // separators between groups are dropped before the value is scaled: 1 190.5 becomes 119050
    // hundredths.
    const std::vector<TCase> good = {
        {"price, no-break space", 4, "\"1\u00A0190,00\"", 200001, 119000},
        {"price, space", 4, "\"1 190,00\"", 200001, 119000},
        {"price, narrow no-break space", 4, "1\u202F190.5", 200001, 119050},
        {"price, two groups", 4, "\"167 772,15\"", 200001, 16777215},
        {"code, two separators", 3, "16\u00A0777\u00A0215", 16777215, 1234},
    };
    for (const TCase& c : good) {
        const TParsed p = Parse(Header + RowWith(c.Column, c.Value));
        ASSERT_TRUE(p.Ok) << c.Label << ": " << (p.Problems.empty() ? "" : ProblemText(p.Problems[0]));
        EXPECT_EQ(p.Rows[0].Code, c.Code) << c.Label;
        EXPECT_EQ(p.Rows[0].Price, c.Price) << c.Label;
    }
    // A separator that does not group thousands is no number still.
    for (const char* value : {"\"1 19,00\"", "\"11 90,00\"", "\"1  190\"", "\"1 1900\"", "\"1 190\u00A0000\""}) {
        // The refused forms have groups of two or four digits, or two blanks in a row. In the last
        // one the escape ends after four hex digits, so it reads 1, a space, 190, a no-break
        // space, 000: the groups are right, but the separators are mixed.
        const TParsed p = Parse(Header + RowWith(4, value));
        EXPECT_FALSE(p.Ok) << value;
    }

    const std::string semicolons = "number;kind;group;code;price;tare;shelf_life;name1;name2\r\n";
    // The goods row stands between empty rows, two of which have fewer or more fields than the
    // header. They are skipped all the same, so emptiness counts before the number of fields does.
    const TParsed p =
        Parse(semicolons + ";;;;;;;;\r\n" + "1;0;0;1;1;0;0;a;b\r\n" + ";;;;;;;;\r\n;;;\r\n;;;;;;;;;;;;\r\n");
    ASSERT_TRUE(p.Ok) << (p.Problems.empty() ? "" : ProblemText(p.Problems[0]));
    ASSERT_EQ(p.Rows.size(), 1u);
    // Skipped rows still count as lines.
    EXPECT_EQ(p.Rows[0].Line, 3);
    EXPECT_FALSE(Parse(semicolons + ";;;;;;;;\r\n").Ok);  // still no goods rows
}

// A problem names the column as the file's header names it, in the header's language.
TEST(GoodsCsv, ADuplicateNumberNamesTheColumnAsTheHeaderDoes) {
    const std::string ru = "Номер;Вид;Группа;Код;Цена;Тара;СрокГодности;Наименование1;Наименование2\r\n";
    // Both rows are valid by themselves, so the repeated number is the only problem.
    const TParsed p = Parse(ru + "7;0;0;1;1;0;0;a;b\r\n7;0;0;1;1;0;0;a;b\r\n");
    ASSERT_EQ(p.Problems.size(), 1u);
    EXPECT_EQ(ProblemText(p.Problems[0]), "line 3, column Номер: goods 7 is already on line 2");
}

// Every character a scale field cannot hold is named, not only the first.
TEST(GoodsCsv, EveryBadCharacterOfAFieldIsNamed) {
    const TParsed p = Parse(Header + RowWith(7, "«Сыр» — свежий"));
    ASSERT_EQ(p.Problems.size(), 1u);
    // All three characters are named within one problem. Positions count characters from 1: the
    // closing quotation mark is fifth, after the opening one and three letters, though in bytes it
    // lies further on.
    for (const char* named : {"U+00AB '«' (at 1)", "U+00BB '»' (at 5)", "U+2014 '—' (at 7)"})
        EXPECT_NE(p.Problems[0].Message.find(named), std::string::npos) << named << " in " << p.Problems[0].Message;
}

// Excel writes the separators of cells it once touched right of the table, in the header too
// ("name2;;"): a column the header leaves unnamed is no column, as long as it holds nothing.
TEST(GoodsCsv, ColumnsTheHeaderLeavesUnnamedAreSkippedWhileEmpty) {
    const std::string header = "number;kind;group;code;price;tare;shelf_life;name1;name2;;\r\n";
    // The two extra separators give header and row eleven fields each for nine names. The row of
    // separators alone is skipped as empty.
    const TParsed p = Parse(header + "1;0;0;1;1;0;0;a;b;;\r\n;;;;;;;;;;\r\n");
    ASSERT_TRUE(p.Ok) << (p.Problems.empty() ? "" : ProblemText(p.Problems[0]));
    EXPECT_EQ(p.Rows.size(), 1u);
    // The same row with a value in the last unnamed column: it is refused rather than dropped, and
    // the field is counted from 1.
    const TParsed q = Parse(header + "1;0;0;1;1;0;0;a;b;;x\r\n");
    ASSERT_EQ(q.Problems.size(), 1u);
    EXPECT_EQ(ProblemText(q.Problems[0]),
              "line 2: field 11 holds 'x', but the header names no column for it; name the column or clear the cell");
}
