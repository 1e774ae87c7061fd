// Code page 866 beside 1251, and UTF-16 without its mark: the 866 table against the system's,
// which code page Russian texts are taken for (and which are too short to tell), how a file in
// either is read, and a Russian header read in the wrong code page named in one problem.
#include <gtest/gtest.h>
#include <iconv.h>
#include <string>
#include <vector>
#include "CodePageGuess.h"
#include "CsvDialect.h"
#include "GoodsCsv.h"
#include "ScaleText.h"

namespace {

// UTF-8 in another encoding, through the C library's iconv ("CP866", "CP1251", "UTF-16LE").
std::string In(const char* encoding, const std::string& utf8) {
    iconv_t cd = iconv_open(encoding, "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << encoding;
    std::string out(utf8.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    char* to = &out[0];
    size_t inLeft = utf8.size(), outLeft = out.size();
    EXPECT_NE(iconv(cd, &in, &inLeft, &to, &outLeft), size_t(-1)) << utf8;
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

const char* GuessName(TCodePageGuess guess) {
    switch (guess) {
    case TCodePageGuess::Cp1251: return "1251";
    case TCodePageGuess::Cp866: return "866";
    case TCodePageGuess::Unclear: return "unclear";
    }
    return "?";
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const std::string EnglishHeader = "number;kind;group;code;price;tare;shelf_life;name1;name2;info1;info2\r\n";
const std::string RussianHeader =
    "Номер;Вид;Группа;Код;Цена;Тара;СрокГодности;Наименование1;Наименование2;Информация1;Информация2\r\n";
const std::string FieldRow = "7;0;1;7;12,00;0;5;сыр;рыба;;\r\n";

}  // namespace

TEST(CodePageGuess, Cp866TableIsTheSystemsOwn) {
    for (int b = 0; b < 256; ++b) {
        const std::string utf8 = Cp866ToUtf8(std::string(1, char(b)));
        EXPECT_EQ(In("CP866", utf8), std::string(1, char(b))) << "byte " << b;
    }
}

TEST(CodePageGuess, RussianTextIsTakenForTheCodePageItReadsAsRussianIn) {
    struct TCase {
        const char* Text;
        TCodePageGuess In866;   // the text saved in code page 866
        TCodePageGuess In1251;  // the text saved in code page 1251
    };
    using G = TCodePageGuess;
    const std::vector<TCase> cases = {
        {"7;0;1;7;12,00;0;5;сыр;рыба;;", G::Cp866, G::Cp1251},  // 1251 reads 866's "сыр;рыба" as "бла;алЎ "
        {"Номер;Вид;Группа;Код;Цена;Наименование1", G::Cp866, G::Cp1251},
        {"Хлеб ржаной", G::Cp866, G::Cp1251},
        {"МОЛОКО 2,5%", G::Cp866, G::Cp1251},
        {"Колбаса \"Докторская\" №1, t° 4", G::Cp866, G::Cp1251},
        {"Сир твердий, їжа", G::Cp866, G::Cp1251},  // Ukrainian
        {"код", G::Cp866, G::Cp1251},                 // 1251's "код" reads "ъюф" in 866
        {"лимон", G::Cp866, G::Cp1251},
        // Letters of 0xE0..0xEF only, which both pages read as lower-case letters: "сыр" in 866
        // is "бла" in 1251, "мед" in 1251 is "ьхф" in 866; too few to tell.
        {"сыр", G::Unclear, G::Cp1251},
        {"мед", G::Cp866, G::Unclear},
        {"number;kind;name1", G::Cp1251, G::Cp1251},  // nothing beyond ASCII: either
    };
    for (const TCase& c : cases) {
        const TCodePageScore in866 = GuessCyrillicCodePage(In("CP866", c.Text));
        const TCodePageScore in1251 = GuessCyrillicCodePage(In("CP1251", c.Text));
        EXPECT_STREQ(GuessName(in866.Guess), GuessName(c.In866))
            << c.Text << " in 866: " << in866.Cp866 << " against " << in866.Cp1251;
        EXPECT_STREQ(GuessName(in1251.Guess), GuessName(c.In1251))
            << c.Text << " in 1251: " << in1251.Cp1251 << " against " << in1251.Cp866;
    }
    // Signs that code page 866 lacks, as Word and Excel put them into Russian text.
    for (const char* text : {"Колбаса «Докторская» — 1 кг", "Сыр 45\u00A0% жирности…"})
        EXPECT_EQ(GuessCyrillicCodePage(In("CP1251", text)).Guess, TCodePageGuess::Cp1251) << text;
}

TEST(CodePageGuess, FilesIn866AndUtf16WithoutMarkAreReadAsTheySay) {
    struct TCase {
        const char* Label;
        std::string Bytes;
        TTextEncoding Forced;
        TTextEncoding Used;
        std::string Text;
        std::vector<const char*> Fault;  // fragments of the one fault, none for none
        int FaultLine = 0;
    };
    const std::string englishFile = EnglishHeader + FieldRow;
    const std::string russianFile = RussianHeader + FieldRow;
    const std::vector<TCase> cases = {
        {"866, English header", In("CP866", englishFile), TTextEncoding::Auto, TTextEncoding::Cp866, englishFile, {}},
        {"866, Russian header", In("CP866", russianFile), TTextEncoding::Auto, TTextEncoding::Cp866, russianFile, {}},
        {"1251, Russian header", In("CP1251", russianFile), TTextEncoding::Auto, TTextEncoding::Cp1251, russianFile,
         {}},
        {"866 forced", In("CP866", "мед"), TTextEncoding::Cp866, TTextEncoding::Cp866, "мед", {}},
        {"too little to tell", In("CP866", EnglishHeader + "1;0;0;1;1;0;0;сыр;x;;\r\n"), TTextEncoding::Auto,
         TTextEncoding::Cp1251, EnglishHeader + "1;0;0;1;1;0;0;бла;x;;\r\n",
         {"code page 1251 ('бла;x;;', Excel's \"CSV\")", "code page 866 ('сыр;x;;', Excel's \"CSV (MS-DOS)\")",
          "--encoding cp1251 or --encoding cp866"},
         2},
        {"a UTF-8 line in a file of 866", In("CP866", russianFile) + "2;0;0;1;1;0;0;Сыр;x;;\r\n",
         TTextEncoding::Auto, TTextEncoding::Cp866, russianFile + "2;0;0;1;1;0;0;Сыр;x;;\r\n",
         {"yet the file is read as code page 866 (Excel's CSV (MS-DOS))"}, 3},
        {"UTF-16 LE without a mark", In("UTF-16LE", russianFile), TTextEncoding::Auto, TTextEncoding::Utf16Le,
         russianFile, {}},
        {"UTF-16 BE without a mark", In("UTF-16BE", englishFile), TTextEncoding::Auto, TTextEncoding::Utf16Be,
         englishFile, {}},
        {"UTF-16 LE forced, no ASCII in it", In("UTF-16LE", "Сыр"), TTextEncoding::Utf16Le, TTextEncoding::Utf16Le,
         "Сыр", {}},
        {"a zero byte here and there is no UTF-16", std::string("name1;name2\r\nc\0d;e\r\n", 19),
         TTextEncoding::Auto, TTextEncoding::Utf8, std::string("name1;name2\r\nc\0d;e\r\n", 19), {}},
    };
    for (const TCase& c : cases) {
        const TReadText read = ReadText(c.Bytes, c.Forced);
        EXPECT_EQ(read.Encoding, c.Used) << c.Label;
        EXPECT_EQ(read.Text, c.Text) << c.Label;
        ASSERT_EQ(read.Faults.size(), c.Fault.empty() ? 0u : 1u) << c.Label;
        for (const char* part : c.Fault)
            EXPECT_TRUE(Has(read.Faults[0].Message, part)) << c.Label << ": " << read.Faults[0].Message;
        if (!c.Fault.empty()) EXPECT_EQ(read.Faults[0].Line, c.FaultLine) << c.Label;
    }
}

// One problem that names the encoding to give, not one for every name and every missing column.
TEST(CodePageGuess, ARussianHeaderReadInAnotherCodePageIsOneProblemWithTheOption) {
    struct TCase {
        const char* Label;
        std::string Bytes;
        TTextEncoding Forced;
        const char* Says;
    };
    const std::vector<TCase> cases = {
        {"866 read as 1251", In("CP866", RussianHeader + FieldRow), TTextEncoding::Cp1251,
         "read as code page 866 (Excel's CSV (MS-DOS)) it names them: give --encoding cp866"},
        {"1251 read as 866", In("CP1251", RussianHeader + FieldRow), TTextEncoding::Cp866,
         "read as code page 1251 it names them: give --encoding cp1251"},
        {"UTF-8 read as 866", RussianHeader + FieldRow, TTextEncoding::Cp866, "give --encoding UTF-8"},
        {"names in no encoding", "Ъъ;Ыы\r\n1;2\r\n", TTextEncoding::Auto, "the header names no known column ('Ъъ;Ыы')"},
    };
    for (const TCase& c : cases) {
        std::vector<TGoodsRow> rows;
        std::vector<TCsvProblem> problems;
        EXPECT_FALSE(ParseGoodsFile(c.Bytes, c.Forced, rows, problems)) << c.Label;
        ASSERT_EQ(problems.size(), 1u) << c.Label << ": " << ProblemText(problems[0]);
        EXPECT_EQ(problems[0].Line, 1) << c.Label;
        EXPECT_TRUE(Has(problems[0].Message, c.Says)) << c.Label << ": " << problems[0].Message;
        std::u32string chars;  // the header shown is cut between characters, not inside one
        EXPECT_TRUE(DecodeUtf8(problems[0].Message, chars)) << c.Label << ": " << problems[0].Message;
    }
    // A header of ASCII names keeps its problem for each name.
    std::vector<TGoodsRow> rows;
    std::vector<TCsvProblem> problems;
    EXPECT_FALSE(ParseGoodsFile("a;b\r\n1;2\r\n", TTextEncoding::Auto, rows, problems));
    EXPECT_GT(problems.size(), 2u);
}
