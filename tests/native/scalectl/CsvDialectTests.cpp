// The forms of the goods file that Excel and editors save: separator x encoding x decimal mark x
// header language, each read into the same rows; their bad forms, each named by line and column;
// the Excel form the writer makes, and the round trip through Excel's own save.
#include <gtest/gtest.h>
#include <iconv.h>
#include <string>
#include <vector>
#include "CsvDialect.h"
#include "GoodsCsv.h"
#include "ScaleText.h"

namespace {

// UTF-8 to code page 1251 as Excel saves "CSV" on a Russian Windows (every character here has a byte).
std::string ToCp1251(const std::string& utf8) {
    // Works backwards through Cp1251Char, the table the reader itself uses. An error in that table
    // could cancel out in a round trip, which is why Cp1251TableIsTheSystemsOwn compares it with
    // iconv.
    std::u32string chars;
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and so cannot be
    // used in a function that returns a string.
    EXPECT_TRUE(DecodeUtf8(utf8, chars));
    std::string out;
    for (char32_t c : chars) {
        // -1 stands for "not found" and also keeps the search running; the first byte that maps to
        // the character ends it. For "С", U+0421, that is D1.
        int byte = -1;
        for (int b = 0; b < 256 && byte < 0; ++b)
            if (Cp1251Char(static_cast<unsigned char>(b)) == c) byte = b;
        // A character without a byte fails the test and is written as '?', so the conversion still
        // finishes and the failure names the code point in hex.
        EXPECT_GE(byte, 0) << "U+" << std::hex << unsigned(c);
        out += char(byte < 0 ? '?' : byte);
    }
    return out;
}

// One combination of the choices in which two saves of the same goods can differ. HeaderOf looks
// at Names only and FileIn applies the rest. The test fills it by position, so the order of the
// fields matters.
struct TForm {
    const char* Label;
    char Separator;
    enum { Utf8, Utf8Bom, Cp1251 } Encoding;
    char DecimalMark;
    enum { English, Russian, RussianUpper } Names;
};

std::string HeaderOf(const TForm& form) {
    // The names are joined by commas in each case, whatever the form's separator is; FileIn swaps
    // the commas afterwards. The last case mixes upper and lower case and puts blanks around the
    // first name, so it passes only if the reader ignores both.
    switch (form.Names) {
    case TForm::English: return "number,kind,group,code,price,tare,shelf_life,name1,name2,info1,total";
    case TForm::Russian:
        return "Номер,Вид,Группа,Код,Цена,Тара,СрокГодности,Наименование1,Наименование2,Информация1,ИтоговыйВес";
    case TForm::RussianUpper:
        return " НОМЕР ,вид,ГРУППА,код,ЦЕНА,тара,срокгодности,НАИМЕНОВАНИЕ1,наименование2,ИНФОРМАЦИЯ1,итоговыйвес";
    }
    return "";
}

// The same two goods in the given form. Fields with the separator or a quote in them are quoted.
std::string FileIn(const TForm& form) {
    const std::string mark(1, form.DecimalMark);
    // The values are picked to collide with the syntax: quotes in a name, a comma in "Весовая, 1
    // кг", a semicolon in the info text. With a comma as both separator and decimal mark, "123,45"
    // collides as well and has to be quoted. The second row leaves the info and the total empty.
    const std::vector<std::vector<std::string>> rows = {
        {"1", "0", "3", "200001", "123" + mark + "45", "50", "31.12.2025", "Колбаса \"Докторская\"", "Весовая, 1 кг",
         "Состав: свинина; говядина", "7000"},
        {"2", "1", "0", "16777215", "0" + mark + "5", "0", "300", "Ёлка 2°", "№1 · Сыр", "", ""},
    };
    auto line = [&](std::vector<std::string> fields) {
        std::string text;
        for (size_t i = 0; i < fields.size(); ++i) {
            std::string f = fields[i];
            // Quotes are added only when the field holds a quote or this form's separator, so the
            // same name is quoted in one form and bare in another. Inner quotes are doubled:
            // Колбаса "Докторская" becomes "Колбаса ""Докторская""".
            if (f.find_first_of(std::string("\"") + form.Separator) != std::string::npos) {
                std::string quoted = "\"";
                for (char c : f)
                    quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
                f = quoted + "\"";
            }
            text += (i ? std::string(1, form.Separator) : "") + f;
        }
        return text + "\r\n";
    };
    std::string header = HeaderOf(form);
    // Replacing every comma is enough, because no column name contains one.
    for (char& c : header)
        if (c == ',') c = form.Separator;
    std::string text = header + "\r\n";
    for (const auto& row : rows)
        text += line(row);
    // The encoding is applied last, to the finished text. Separators, quotes and line ends are
    // ASCII and keep their single byte in code page 1251.
    if (form.Encoding == TForm::Cp1251) return ToCp1251(text);
    return (form.Encoding == TForm::Utf8Bom ? "\xEF\xBB\xBF" : "") + text;
}

}  // namespace

TEST(CsvDialect, Cp1251TableIsTheSystemsOwn) {
    // UTF-32LE names the byte order, so iconv writes no byte-order mark in front, and on a
    // little-endian machine the four bytes are the char32_t itself.
    iconv_t cd = iconv_open("UTF-32LE", "CP1251");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    for (int b = 0; b < 256; ++b) {
        char in = char(b);
        char32_t out = 0;
        // iconv moves both pointers and counts both sizes down, so they are set up anew for each
        // byte.
        char* inp = &in;
        char* outp = reinterpret_cast<char*>(&out);
        size_t inLeft = 1, outLeft = sizeof out;
        const bool mapped = iconv(cd, &inp, &inLeft, &outp, &outLeft) != size_t(-1);
        // Returns the converter to its initial state, so that a byte it refused has no effect on
        // the next one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // 0x98 is undefined in the code page; Windows gives U+0098 for it.
        EXPECT_EQ(Cp1251Char(static_cast<unsigned char>(b)), mapped ? out : char32_t(0x98)) << "byte " << b;
    }
    iconv_close(cd);
}

TEST(CsvDialect, EncodingIsTakenFromTheBytesOrForced) {
    struct TCase {
        const char* Label;
        // Bytes that contain zeros are built with an explicit length, since a conversion from a
        // plain literal would stop at the first zero.
        std::string Bytes;
        // A forced encoding overrides the guess, but not the mark of UTF-16: the row that forces
        // Cp1251 on FF FE is still read as Utf16Le.
        TTextEncoding Forced;
        // The expected text is UTF-8 without the mark, whatever the bytes were. One of the texts
        // is split into two literals because the hex escape before the A would otherwise take that
        // letter as another digit.
        std::string Text;
        TTextEncoding Used;
        // In the UTF-8 and code page rows a line that differs counts once, however many bytes are
        // wrong in it. In the last UTF-16 row the lone surrogate and the odd last byte count
        // separately, and each becomes U+FFFD.
        size_t Faults;
    };
    // Without a mark, the encoding with more non-ASCII characters wins and a tie goes to UTF-8.
    // Three characters of UTF-8 against six of code page 1251 give Cp1251 with one fault; three
    // against three give Utf8, also with one. The line that lost is still decoded by its own
    // encoding, so the text reads "Сыр" throughout. A lone CR ends a line too.
    const std::vector<TCase> cases = {
        {"plain ASCII", "a,b\r\n", TTextEncoding::Auto, "a,b\r\n", TTextEncoding::Utf8, 0},
        {"UTF-8", "Сыр", TTextEncoding::Auto, "Сыр", TTextEncoding::Utf8, 0},
        {"UTF-8 with its mark", "\xEF\xBB\xBFСыр", TTextEncoding::Auto, "Сыр", TTextEncoding::Utf8, 0},
        {"code page 1251", "\xD1\xFB\xF0 \xB9\xB8", TTextEncoding::Auto, "Сыр №ё", TTextEncoding::Cp1251, 0},
        {"forced 1251 on bytes that are UTF-8 too", "\xD0\xA1", TTextEncoding::Cp1251, "РЎ", TTextEncoding::Cp1251, 0},
        {"forced UTF-8 names a line that is not UTF-8", "\xD1\xFB\xF0", TTextEncoding::Utf8, "Сыр", TTextEncoding::Utf8,
         1},
        {"a mark, then bytes that are not UTF-8", "\xEF\xBB\xBF\xFF", TTextEncoding::Auto, "я", TTextEncoding::Utf8, 1},
        {"more characters of code page 1251 than of UTF-8", "Сыр\n\xD1\xFB\xF0\r\n\xD1\xFB\xF0", TTextEncoding::Auto,
         "Сыр\nСыр\r\nСыр", TTextEncoding::Cp1251, 1},
        {"as many characters of each: UTF-8", "\xD1\xFB\xF0\rСыр", TTextEncoding::Auto, "Сыр\rСыр", TTextEncoding::Utf8,
         1},
        {"a short line that happens to be UTF-8 in a file of code page 1251", "\xD1\x98\n\xD1\xFB\xF0",
         TTextEncoding::Auto, "\xD1\x98\nСыр", TTextEncoding::Cp1251, 1},
        {"UTF-16 LE whatever is forced", std::string("\xFF\xFE\x21\x04\x0D\x00\x0A\x00", 8), TTextEncoding::Cp1251,
         "С\r\n", TTextEncoding::Utf16Le, 0},
        {"UTF-16 BE, a surrogate pair", std::string("\xFE\xFF\xD8\x3C\xDF\x4E", 6), TTextEncoding::Auto,
         "\xF0\x9F\x8D\x8E", TTextEncoding::Utf16Be, 0},
        {"UTF-16, a lone surrogate and a lone last byte", std::string("\xFF\xFE\x00\xD8\x41\x00\x41", 7),
         TTextEncoding::Auto,
         "\xEF\xBF\xBD"
         "A\xEF\xBF\xBD",
         TTextEncoding::Utf16Le, 2},
    };
    for (const TCase& c : cases) {
        const TReadText read = ReadText(c.Bytes, c.Forced);
        EXPECT_EQ(read.Text, c.Text) << c.Label;
        EXPECT_EQ(read.Encoding, c.Used) << c.Label;
        EXPECT_EQ(read.Faults.size(), c.Faults) << c.Label;
    }
    // Shared by the loops below, but compared only in the last one, where the parse on the left of
    // && has set it before the comparison runs.
    TTextEncoding e = TTextEncoding::Auto;
    for (const char* name : {"utf-8", "UTF8", "cp1251", "Windows-1251", "1251", "cp866", "IBM866", "866", "utf-16le",
                             "UTF16BE"})
        EXPECT_TRUE(ParseEncodingName(name, e)) << name;
    // "utf-16" alone is refused while "utf-16le" is taken: the bare name does not tell the byte
    // order.
    for (const char* name : {"", "koi8-r", "cp437", "utf-16"})
        EXPECT_FALSE(ParseEncodingName(name, e)) << name;
    // What a pasted command line says is taken back.
    for (TTextEncoding each : {TTextEncoding::Utf8, TTextEncoding::Cp1251, TTextEncoding::Cp866,
                               TTextEncoding::Utf16Le, TTextEncoding::Utf16Be})
        EXPECT_TRUE(ParseEncodingName(EncodingName(each), e) && e == each) << EncodingName(each);
}

TEST(CsvDialect, EveryFormReadsAsTheSameRows) {
    std::vector<TForm> forms;
    for (char separator : {',', ';'})
        for (auto encoding : {TForm::Utf8, TForm::Utf8Bom, TForm::Cp1251})
            for (char decimal : {'.', ','})
                for (auto names : {TForm::English, TForm::Russian, TForm::RussianUpper})
                    forms.push_back({"", separator, encoding, decimal, names});
    // 2 separators x 3 encodings x 2 decimal marks x 3 sets of names = 36; the check notices when
    // a loop above loses or gains a value.
    ASSERT_EQ(forms.size(), 36u);
    for (const TForm& form : forms) {
        const std::string label = std::string("separator ") + form.Separator + ", encoding " +
                                  std::to_string(int(form.Encoding)) + ", decimal " + form.DecimalMark + ", names " +
                                  std::to_string(int(form.Names));
        std::vector<TGoodsRow> rows;
        std::vector<TCsvProblem> problems;
        TGoodsFileForm read;
        ASSERT_TRUE(ParseGoodsFile(FileIn(form), TTextEncoding::Auto, rows, problems, &read))
            << label << ": " << (problems.empty() ? "" : ProblemText(problems[0]));
        EXPECT_EQ(read.Separator, form.Separator) << label;
        // The mark is not reported as an encoding of its own: Utf8 and Utf8Bom both come back as
        // TTextEncoding::Utf8.
        EXPECT_EQ(read.Encoding, form.Encoding == TForm::Cp1251 ? TTextEncoding::Cp1251 : TTextEncoding::Utf8) << label;
        ASSERT_EQ(rows.size(), 2u) << label;
        EXPECT_EQ(rows[0].Number, 1u);
        EXPECT_EQ(rows[0].Group, 3u) << label;
        // Prices are whole hundredths, so 123.45 and 123,45 both give 12345, and the 0.5 of the
        // second row gives 50, not 5.
        EXPECT_EQ(rows[0].Price, 12345u) << label;
        EXPECT_EQ(rows[0].Name1, "Колбаса \"Докторская\"") << label;
        EXPECT_EQ(rows[0].Name2, "Весовая, 1 кг") << label;
        EXPECT_EQ(rows[0].Info[0], "Состав: свинина; говядина") << label;
        EXPECT_TRUE(rows[0].HasTotal && rows[0].Total == 7000u) << label;
        EXPECT_EQ(rows[1].Code, 16777215u) << label;
        EXPECT_EQ(rows[1].Price, 50u) << label;
        EXPECT_EQ(rows[1].Name1, "Ёлка 2°") << label;
        EXPECT_EQ(rows[1].Name2, "№1 · Сыр") << label;
        // Forcing the encoding the file has gives the same.
        std::vector<TGoodsRow> forced;
        // With the right encoding forced, the guess is skipped and the result must not change. The
        // form argument is left out here, as it is optional.
        const TTextEncoding own = form.Encoding == TForm::Cp1251 ? TTextEncoding::Cp1251 : TTextEncoding::Utf8;
        ASSERT_TRUE(ParseGoodsFile(FileIn(form), own, forced, problems)) << label;
        EXPECT_EQ(forced[0].Name1, rows[0].Name1) << label;
    }
}

TEST(CsvDialect, BadFormsAreNamedByLineAndColumn) {
    struct TCase {
        const char* Label;
        std::string Bytes;
        TTextEncoding Encoding;
        int Line;
        // The column is given as the file's own header spells it: "Цена" under Russian names,
        // "name1" under English ones. It is empty when the fault belongs to the whole line, and an
        // unknown column is shown in quotes.
        const char* Column;
        const char* Fragment;
    };
    // Nine columns without info and total are a complete header, so those may be left out. Being
    // pure ASCII, this header can be put before rows of either encoding without conversion.
    const std::string en = "number;kind;group;code;price;tare;shelf_life;name1;name2\r\n";
    const std::string ru = "Номер;Вид;Группа;Код;Цена;Тара;СрокГодности;Наименование1;Наименование2\r\n";
    // In the second row the unquoted 12,34 splits into two fields, which makes 10 against 9 in the
    // header. Byte 98 is appended after ToCp1251, as a raw byte. The dash U+2014 does have a byte
    // in code page 1251; it is refused because the scale has no such character.
    const std::vector<TCase> cases = {
        {"both separators in the header", "number;kind,group\r\n1;2;3\r\n", TTextEncoding::Auto, 1, "",
         "both ',' and ';'"},
        {"decimal comma unquoted in a comma file",
         "number,kind,group,code,price,tare,shelf_life,name1,name2\r\n1,0,0,1,12,34,0,0,a,b\r\n", TTextEncoding::Auto,
         2, "", "the row has 10 fields, the header has 9"},
        {"three decimals, Russian header", ru + "1;0;0;1;12,345;0;0;a;b\r\n", TTextEncoding::Auto, 2, "Цена",
         "is not a price"},
        {"decimal comma where a whole number is needed", ru + "1;0;0;1;1;2,5;0;a;b\r\n", TTextEncoding::Auto, 2, "Тара",
         "is not a whole number"},
        {"a column named twice, in two languages", "number;Номер;kind\r\n", TTextEncoding::Auto, 1, "Номер", "twice"},
        {"an unknown Russian column", ToCp1251(ru.substr(0, ru.size() - 2) + ";Цвет\r\n"), TTextEncoding::Auto, 1,
         "'Цвет'", "unknown column"},
        {"a byte code page 1251 lacks", ToCp1251(ru + "1;0;0;1;1;0;0;Сы") + "\x98;b\r\n", TTextEncoding::Auto, 2,
         "Наименование1", "U+0098"},
        {"UTF-8 forced on a code page 1251 file", en + ToCp1251("1;0;0;1;1;0;0;Сыр;b\r\n"), TTextEncoding::Utf8, 2,
         "name1", "not valid UTF-8"},
        {"a character the scale lacks, from code page 1251", en + ToCp1251("1;0;0;1;1;0;0;a;Сыр — свежий\r\n"),
         TTextEncoding::Auto, 2, "name2", "U+2014"},
    };
    for (const TCase& c : cases) {
        std::vector<TGoodsRow> rows;
        std::vector<TCsvProblem> problems;
        EXPECT_FALSE(ParseGoodsFile(c.Bytes, c.Encoding, rows, problems)) << c.Label;
        // Stops the test here when nothing was reported, because the checks below read
        // problems[0].
        ASSERT_FALSE(problems.empty()) << c.Label;
        // A refused file hands over no rows at all, not even the good ones before the fault.
        EXPECT_TRUE(rows.empty()) << c.Label;
        EXPECT_EQ(problems[0].Line, c.Line) << c.Label;
        EXPECT_EQ(problems[0].Column, c.Column) << c.Label;
        EXPECT_NE(problems[0].Message.find(c.Fragment), std::string::npos) << c.Label << ": " << problems[0].Message;
    }
}

TEST(CsvDialect, ExcelFormIsSemicolonsUtf8WithMarkDecimalCommaRussianNamesCrlf) {
    TGoodsRow row;
    row.Number = 5;
    row.Code = 77;
    // Hundredths with a zero in them: 12305 has to come out as 123,05 and not 123,5.
    row.Price = 12305;
    // Year, month and day, the year by its last two digits: written as 31.12.2025.
    row.ShelfLife = {25, 12, 31};
    // This name holds the separator and is quoted in the output. The comma in Name2 is no
    // separator in this form, so that field stays bare.
    row.Name1 = "Сыр; твёрдый";
    row.Name2 = "1,5 кг";
    row.HasTotal = true;
    row.Total = 9;
    const std::string text = WriteGoodsCsv({row}, ExcelGoodsFile);
    // Fields not set above are written as 0 or left empty. Between Name2 and the total stand 13
    // semicolons: one before each of the 12 info fields and one before the total.
    EXPECT_EQ(text,
              "\xEF\xBB\xBFНомер;Вид;Группа;Код;Цена;Тара;СрокГодности;Наименование1;Наименование2;Информация1;"
              "Информация2;Информация3;Информация4;Информация5;Информация6;Информация7;Информация8;"
              "Информация9;Информация10;Информация11;Информация12;ИтоговыйВес\r\n"
              "5;0;0;77;123,05;0;31.12.2025;\"Сыр; твёрдый\";1,5 кг;;;;;;;;;;;;;9\r\n");
    // The default form is unchanged: commas, no mark, decimal point, English names.
    EXPECT_EQ(WriteGoodsCsv({row}).substr(0, 7), "number,");
    EXPECT_NE(WriteGoodsCsv({row}).find(",123.05,"), std::string::npos);
}

TEST(CsvDialect, ExcelRoundTrip_ReceiveThenExcelSavesCp1251OrUtf8_ReadsAsTheSameRows) {
    std::vector<TGoodsRow> rows(2);
    rows[0].Number = 1;
    rows[0].Price = 100;
    rows[0].Name1 = "Хлеб \"Бородинский\"";
    // The blanks at both ends must come back as they are: names in the header are trimmed, values
    // are not.
    rows[0].Info[1] = "  пробелы по краям  ";
    rows[1].Number = 999;
    rows[1].Price = 16777215;
    // The last part is 0, so this cannot be a date of the year, month, day kind; the same three
    // values must still come back.
    rows[1].ShelfLife = {44, 1, 0};
    // Letters and signs beyond the Russian alphabet that code page 1251 still has, ending in a
    // no-break space, which must not be trimmed off either.
    rows[1].Name2 = "Ёё Єє Її Ўў °·№¤\xC2\xA0";
    // Starts with the three-byte mark. The code page save below drops it with substr(3), since
    // U+FEFF has no byte in code page 1251 and ToCp1251 would report it.
    const std::string excel = WriteGoodsCsv(rows, ExcelGoodsFile);
    // Excel's "CSV" save: code page 1251, no mark; its "CSV UTF-8" save: as it opened it.
    for (const std::string& saved : {ToCp1251(excel.substr(3)), excel}) {
        std::vector<TGoodsRow> back;
        std::vector<TCsvProblem> problems;
        ASSERT_TRUE(ParseGoodsFile(saved, TTextEncoding::Auto, back, problems))
            << (problems.empty() ? "" : ProblemText(problems[0]));
        // The sizes must agree before the loop indexes both lists by the same number.
        ASSERT_EQ(back.size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(back[i].Number, rows[i].Number);
            EXPECT_EQ(back[i].Price, rows[i].Price);
            EXPECT_EQ(back[i].ShelfLife, rows[i].ShelfLife);
            EXPECT_EQ(back[i].Name1, rows[i].Name1);
            EXPECT_EQ(back[i].Name2, rows[i].Name2);
            EXPECT_EQ(back[i].Info, rows[i].Info);
        }
    }
}

namespace {

// A UTF-16 text with its byte-order mark, as Excel's "Unicode Text" saves it (little-endian).
std::string Utf16(const std::string& utf8, bool bigEndian = false) {
    std::u32string chars;
    EXPECT_TRUE(DecodeUtf8(utf8, chars));
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    // Appends one 16-bit unit in the chosen byte order; a surrogate pair is two calls, high half
    // first in either order.
    auto unit = [&](unsigned u) {
        const char hi = char(u >> 8), lo = char(u & 0xFF);
        out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    };
    for (char32_t c : chars) {
        if (c < 0x10000) {
            unit(unsigned(c));
        } else {
            // For U+1F34E, subtracting 0x10000 leaves 0xF34E: its upper bits 0x3C give D83C and
            // its lower ten bits 0x34E give DF4E, the pair used in the encoding test above.
            unit(0xD800 + ((unsigned(c) - 0x10000) >> 10));
            unit(0xDC00 + ((unsigned(c) - 0x10000) & 0x3FF));
        }
    }
    return out;
}

}  // namespace

// A file holds one encoding. A line that is not in the encoding the rest of the file has is
// named by its line and column, and the file is refused: read in either encoding it would reach
// the scale garbled.
TEST(CsvDialect, AFileOfMixedEncodingsIsRefusedByTheLineThatDiffers) {
    // An ASCII header counts for neither encoding, so the rows alone decide; the Russian header
    // below adds its letters to the side it is saved in.
    const std::string header = "number;kind;group;code;price;tare;shelf_life;name1;name2\r\n";
    const std::string ru = "Номер;Вид;Группа;Код;Цена;Тара;СрокГодности;Наименование1;Наименование2\r\n";
    struct TCase {
        const char* Label;
        std::string Bytes;
        int Line;
        const char* Column;
        const char* Fragment;
    };
    const std::vector<TCase> cases = {
        {"one code page 1251 row in a UTF-8 file",
         header + "1;0;0;1;1;0;0;Тапки;мужские\r\n" + ToCp1251("2;0;0;1;1;0;0;Сыр;твёрдый\r\n") +
             "3;0;0;1;1;0;0;Хлеб;ржаной\r\n",
         3, "name1", "not valid UTF-8"},
        {"one code page 1251 row in a UTF-8 file with its mark",
         "\xEF\xBB\xBF" + header + ToCp1251("2;0;0;1;1;0;0;Сыр;твёрдый\r\n"), 2, "name1", "not valid UTF-8"},
        {"one UTF-8 row in a code page 1251 file",
         ToCp1251(ru + "1;0;0;1;1;0;0;Сыр;твёрдый\r\n") + "2;0;0;1;1;0;0;Тапки;мужские\r\n" +
             ToCp1251("3;0;0;1;1;0;0;Хлеб;ржаной\r\n"),
         3, "Наименование1", "UTF-8"},
        {"two rows, one in each", header + "1;0;0;1;1;0;0;Тапки;x\r\n" + ToCp1251("2;0;0;1;1;0;0;Сыр;x\r\n"), 3,
         "name1", "not valid UTF-8"},
        {"an overlong sequence C0 AF in a UTF-8 file",
         header + "1;0;0;1;1;0;0;Тапки;x\r\n2;0;0;1;1;0;0;a\xC0\xAF;x\r\n", 3, "name1", "C0 AF"},
        {"a bad byte in a number of a UTF-8 file", header + "1;0;0;1;1;0;0;Тапки;x\r\n2;0;0;1\xFF;1;0;0;a;x\r\n", 3,
         "code", "FF"},
        {"before a quote left open",
         header + "1;0;0;1;1;0;0;Тапки;x\r\n" + ToCp1251("2;0;0;1;1;0;0;Сыр;x\r\n") +
             "3;0;0;1;1;0;0;\"a;x\r\n4;0;0;1;1;0;0;\"b\";x\r\n",
         3, "name1", "not valid UTF-8"},
    };
    for (const TCase& c : cases) {
        std::vector<TGoodsRow> rows;
        std::vector<TCsvProblem> problems;
        EXPECT_FALSE(ParseGoodsFile(c.Bytes, TTextEncoding::Auto, rows, problems)) << c.Label;
        EXPECT_TRUE(rows.empty()) << c.Label;
        ASSERT_FALSE(problems.empty()) << c.Label;
        EXPECT_EQ(problems[0].Line, c.Line) << c.Label << ": " << ProblemText(problems[0]);
        EXPECT_EQ(problems[0].Column, c.Column) << c.Label << ": " << ProblemText(problems[0]);
        EXPECT_NE(problems[0].Message.find(c.Fragment), std::string::npos) << c.Label << ": " << problems[0].Message;
    }
}

// Excel's other saves: "Text (tab-delimited)" (code page 1251, tabs) and "Unicode Text" (UTF-16
// LE with its mark, tabs) read as the same rows as its "CSV".
TEST(CsvDialect, TabSeparatedAndUnicodeTextSavesReadAsTheSameRows) {
    // With tabs as separators neither the comma in 123,45 nor the semicolon in "Весовая; 1 кг"
    // needs quotes, and neither may be mistaken for the separator. The first name is quoted only
    // for its inner quotes.
    const std::string text =
        "Номер\tВид\tГруппа\tКод\tЦена\tТара\tСрокГодности\tНаименование1\tНаименование2\r\n"
        "1\t0\t3\t200001\t123,45\t50\t31.12.2025\t\"Колбаса \"\"Докторская\"\"\"\tВесовая; 1 кг\r\n"
        "2\t1\t0\t7\t0,5\t0\t300\tЁлка 2°\t№1 · Сыр\r\n";
    struct TCase {
        const char* Label;
        std::string Bytes;
        // The expected encoding is the text EncodingName gives; EXPECT_STREQ below compares the
        // characters, not the pointers.
        const char* Encoding;
    };
    const std::vector<TCase> cases = {
        {"text (tab-delimited), code page 1251", ToCp1251(text), "cp1251"},
        {"tabs in UTF-8", text, "UTF-8"},
        {"Unicode Text: UTF-16 LE with its mark", Utf16(text), "UTF-16LE"},
        {"UTF-16 BE with its mark", Utf16(text, true), "UTF-16BE"},
    };
    for (const TCase& c : cases) {
        std::vector<TGoodsRow> rows;
        std::vector<TCsvProblem> problems;
        TGoodsFileForm read;
        ASSERT_TRUE(ParseGoodsFile(c.Bytes, TTextEncoding::Auto, rows, problems, &read))
            << c.Label << ": " << (problems.empty() ? "" : ProblemText(problems[0]));
        EXPECT_EQ(read.Separator, '\t') << c.Label;
        EXPECT_STREQ(EncodingName(read.Encoding), c.Encoding) << c.Label;
        ASSERT_EQ(rows.size(), 2u) << c.Label;
        EXPECT_EQ(rows[0].Price, 12345u) << c.Label;
        EXPECT_EQ(rows[0].Name1, "Колбаса \"Докторская\"") << c.Label;
        EXPECT_EQ(rows[0].Name2, "Весовая; 1 кг") << c.Label;
        EXPECT_EQ(rows[1].Name1, "Ёлка 2°") << c.Label;
        EXPECT_EQ(rows[1].Name2, "№1 · Сыр") << c.Label;
    }
}
