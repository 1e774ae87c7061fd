// The table of texts: every text in both languages with the same placeholders, the Russian
// plural forms, the Russian forms of a representative set, and the choice of the language.
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>
#include "CommandLine.h"
#include "CsvRecords.h"
#include "Language.h"
#include "Progress.h"
#include "TextTable.h"
#include "Texts.h"

namespace {

// Speaks a language for one test, and English again after it, as the other tests expect.
class TSpoken {
public:
    explicit TSpoken(TLanguage language) { SetLanguage(language); }
    // Goes back to English and not to the previous language, so an inner object would not restore
    // an outer one's choice. As a destructor it also runs when a fatal assertion leaves the test
    // early.
    ~TSpoken() { SetLanguage(TLanguage::English); }
};

// Collects the digits of %1 to %9, each once however often it occurs: "%2 of %1, %2" gives 1 and
// 2. A translation may therefore repeat a placeholder or move it, but not drop or add one. Only
// one digit is read, so "%10" would count as %1.
std::multiset<char> Placeholders(const std::string& pattern) {
    std::multiset<char> found;
    std::set<char> seen;
    // Comparing i + 1 keeps the look at the next character inside the text; size() - 1 would wrap
    // to a huge number for an empty pattern.
    for (size_t i = 0; i + 1 < pattern.size(); ++i)
        if (pattern[i] == '%' && pattern[i + 1] >= '1' && pattern[i + 1] <= '9' && seen.insert(pattern[i + 1]).second)
            found.insert(pattern[i + 1]);
    return found;
}

// Forms are separated by bars, so there is one more form than bars, and a pattern without any
// counts as one form.
size_t Forms(const std::string& pattern) {
    size_t forms = 1;
    for (char c : pattern)
        forms += c == '|' ? 1 : 0;
    return forms;
}

}  // namespace

TEST(TextTable, EveryTextHasBothFormsWithTheSamePlaceholders) {
    std::set<int> ids;
    for (size_t i = 0; i < TextTableSize; ++i)
        EXPECT_TRUE(ids.insert(int(TextTable[i].Id)).second)
            << "text " << int(TextTable[i].Id) << " is in the table twice";
    // With no id repeated, a row count equal to Count_ leaves no id without a row, provided the
    // ids lie in 0..Count_ - 1. The loop below relies on that when it asks for every id in turn.
    EXPECT_EQ(TextTableSize, size_t(TText::Count_));
    for (int id = 0; id < int(TText::Count_); ++id) {
        const std::string english = TextPattern(TText(id), TLanguage::English);
        const std::string russian = TextPattern(TText(id), TLanguage::Russian);
        EXPECT_FALSE(english.empty()) << "text " << id << " has no English form";
        EXPECT_FALSE(russian.empty()) << "text " << id << " has no Russian form";
        EXPECT_EQ(Placeholders(english), Placeholders(russian)) << "text " << id << ": " << english << " / " << russian;
        // A counted text: English one|other, Russian one|few|many.
        if (id >= int(TText::CountEntries)) {
            // The test goes by position in the enumeration: every id from CountEntries to the end
            // is taken for a counted text. A plain text added after that point would fail here, so
            // it belongs before it.
            EXPECT_EQ(Forms(english), 2u) << english;
            EXPECT_EQ(Forms(russian), 3u) << russian;
        }
    }
}

TEST(TextTable, RussianCountsTakeTheirPluralForms) {
    const TSpoken russian(TLanguage::Russian);
    struct TCase {
        unsigned Count;
        std::string Goods, Keys, Entries;
    };
    // The last digit chooses the form: 1 takes the first, 2 to 4 the second, the rest the third.
    // Numbers ending in 11 to 14 are the exception and take the third, which is why 21 reads
    // "товар" but 111 "товаров", and 22 "товара" but 112 "товаров".
    const std::vector<TCase> cases = {
        {0, "0 товаров", "0 клавиш", "0 записей"},
        {1, "1 товар", "1 клавиша", "1 запись"},
        {2, "2 товара", "2 клавиши", "2 записи"},
        {4, "4 товара", "4 клавиши", "4 записи"},
        {5, "5 товаров", "5 клавиш", "5 записей"},
        {11, "11 товаров", "11 клавиш", "11 записей"},
        {12, "12 товаров", "12 клавиш", "12 записей"},
        {14, "14 товаров", "14 клавиш", "14 записей"},
        {21, "21 товар", "21 клавиша", "21 запись"},
        {22, "22 товара", "22 клавиши", "22 записи"},
        {25, "25 товаров", "25 клавиш", "25 записей"},
        {101, "101 товар", "101 клавиша", "101 запись"},
        {111, "111 товаров", "111 клавиш", "111 записей"},
        {112, "112 товаров", "112 клавиш", "112 записей"},
        {1001, "1001 товар", "1001 клавиша", "1001 запись"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(GoodsEntries(c.Count), c.Goods);
        EXPECT_EQ(Keys(c.Count), c.Keys);
        EXPECT_EQ(Entries(c.Count), c.Entries);
    }
}

TEST(TextTable, RussianFormsOfARepresentativeSet) {
    // Must stand above the table: the texts are produced while the table is being initialised, so
    // a language set after it would come too late and Got would hold English.
    const TSpoken russian(TLanguage::Russian);
    struct TCase {
        std::string Got, Want;
    };
    // Times of 0.084 and 0.9 seconds are shown in milliseconds, 1.25 as seconds with one decimal
    // and a decimal comma. The last case has an estimated total of about 8.42 seconds, so 4.2
    // seconds is 49.9 percent and rounds down to 49 entries. Of the help only the first line is
    // compared, up to its line break.
    const std::vector<TCase> cases = {
        {ParseCommandLine({"--port", "0", "weight"}).Error, "--port должно быть 1..255, COMn или rfc2217://ХОСТ:ПОРТ, а не '0'"},
        {ParseCommandLine({"--lang", "de", "weight"}).Error, "--lang должно быть ru или en, а не 'de'"},
        {ProblemText({3, "price", Say(TText::FieldNotPrice, {"'abc'"})}),
         "строка 3, столбец price: 'abc' — не цена вида 12.34 или 12,34 (не больше двух знаков после запятой)"},
        {SentText(1, Say(TText::Where, {"1", "COM1"}), 0.084), "отправлено на весы 1 на COM1: 1 товар за 84 мс"},
        {SentText(3, Say(TText::Where, {"1", "COM1"}), 1.25), "отправлено на весы 1 на COM1: 3 товара за 1,2 с"},
        {ReceivedText(25, Say(TText::Where, {"2", "COM3"}), 0.9), "принято (весы 2 на COM3): 25 товаров за 900 мс"},
        {KeysWrittenText(2, 63), "таблица клавиш записана, изменено: 2 клавиши (задано 63)"},
        {BadSettingsText({"x"}), "x\n1 неверная настройка; ничего не отправлено"},
        {Say(TText::SilenceAddress, {Say(TText::Where, {"7", "COM27"}), "800"}),
         "весы 7 на COM27 не отвечают: весы не ответили на свой адрес за 800 мс; проверьте номер весов (scalectl "
         "scan покажет номера, которые отвечают), что весы включены, и кабель"},
        {HelpText("").substr(0, HelpText("").find('\n')),
         "scalectl: читает и записывает весы с печатью этикеток через компоненту Bilanco."},
        {ProgressLine(Say(TText::Receiving), TTransferPlan{100, true, 0, false}, 4.2, 0),
         "приём | записей: примерно 49 из 100 (оценка)     4,2 с"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(c.Got, c.Want);
}

TEST(TextTable, LanguageComesFromTheOptionElseFromTheInterface) {
    // UiLanguage is a Windows language identifier, whose low ten bits name the language and whose
    // upper bits name the region. 0x0419 and 0x0819 both reduce to 0x19, so both regions of
    // Russian must give the same answer.
    struct TCase {
        unsigned short UiLanguage;
        TLanguage Want;
    };
    // Russian, Russian (Moldova), Ukrainian, Belarusian, Kazakh; English (US), German, Polish.
    const std::vector<TCase> cases = {{0x0419, TLanguage::Russian}, {0x0819, TLanguage::Russian},
                                      {0x0422, TLanguage::Russian}, {0x0423, TLanguage::Russian},
                                      {0x043F, TLanguage::Russian}, {0x0409, TLanguage::English},
                                      {0x0407, TLanguage::English}, {0x0415, TLanguage::English}};
    for (const TCase& c : cases)
        EXPECT_EQ(LanguageOfUi(c.UiLanguage), c.Want) << std::hex << c.UiLanguage;

    // The value is handed back as typed and unchecked, "EN" staying "EN"; ignoring case and
    // rejecting unknown names is left to LanguageNamed.
    EXPECT_EQ(LanguageArgument({"weight", "--lang", "ru"}), std::optional<std::string>("ru"));
    EXPECT_EQ(LanguageArgument({"--lang=EN", "weight"}), std::optional<std::string>("EN"));
    // After a bare "--" nothing is read as an option, so the same two words no longer choose a
    // language. An empty result differs from an unknown name: it means that the line makes no
    // choice.
    EXPECT_EQ(LanguageArgument({"weight", "--", "--lang", "ru"}), std::nullopt);
    EXPECT_EQ(LanguageNamed("EN"), std::optional<TLanguage>(TLanguage::English));
    EXPECT_EQ(LanguageNamed("Ru"), std::optional<TLanguage>(TLanguage::Russian));
    EXPECT_EQ(LanguageNamed("de"), std::nullopt);
    // --lang is an option like the others: anywhere on the line, checked, and no command word.
    const TParsedCommandLine parsed = ParseCommandLine({"weight", "--lang", "ru"});
    EXPECT_TRUE(parsed.Ok);
    EXPECT_EQ(parsed.Command.Action, TAction::Weight);
    // The message is in English because no TSpoken is alive in this test.
    EXPECT_EQ(ParseCommandLine({"--lang", "xx", "weight"}).Error, "--lang must be ru or en, not 'xx'");
    EXPECT_EQ(ParseCommandLine({"weight", "--lang"}).Error, "option --lang needs a value");
}

// The reader's texts in Russian: the file read, a line in another encoding, every bad character,
// the count of problems past the list and the hint for a Cyrillic label format.
TEST(TextTable, RussianFormsOfTheFileReadersTexts) {
    const TSpoken russian(TLanguage::Russian);
    struct TCase {
        std::string Got, Want;
    };
    // Encoding and separator names are texts of their own, translated first and then put into the
    // outer sentence. In the counted texts the words after the noun change with it too, so each
    // form holds the whole phrase: "1 ошибка, не показанная", "3 ошибки, не показанные", "12
    // ошибок, не показанных".
    const std::vector<TCase> cases = {
        {Say(TText::FileReadAs, {"т.csv", Say(TText::EncodingCp1251), Say(TText::SeparatorTab)}),
         "т.csv: прочитан в кодировке Windows-1251, поля разделены табуляцией"},
        {SayCount(TText::CountMoreProblems, 1), "и ещё 1 ошибка, не показанная здесь"},
        {SayCount(TText::CountMoreProblems, 3), "и ещё 3 ошибки, не показанные здесь"},
        {SayCount(TText::CountMoreProblems, 12), "и ещё 12 ошибок, не показанных здесь"},
        {Say(TText::TextCannotHoldMany,
             {Say(TText::CharacterAt, {"U+00AB '«'", "1"}) + ", " + Say(TText::CharacterAt, {"U+00BB '»'", "5"})}),
         "символы U+00AB '«' (1-й), U+00BB '»' (5-й) нельзя сохранить на весах (кодовая страница 866)"},
        {Say(TText::SettingFormatCyrillic, {"В", "B60"}), "; 'В' — русская буква; наберите латинскую: format=B60"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(c.Got, c.Want);
}
