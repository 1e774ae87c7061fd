// Durations as the user's language writes them: a decimal comma in Russian, a point in English.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Texts.h"

// Checks Duration and DecimalText under both languages. SetLanguage changes a setting that
// outlasts the call, so it must come before each formatting step.
TEST(Durations, TenthsTakeTheLanguagesDecimalMark) {
    struct TCase {
        TLanguage Language;
        double Seconds;
        std::string Text;
    };
    // One decimal is kept even when it is zero, as 12.04 gives 12,0; 0.084 is written in
    // milliseconds instead.
    const std::vector<TCase> cases = {
        {TLanguage::English, 4.9, "4.9 s"},   {TLanguage::Russian, 4.9, "4,9 с"},
        {TLanguage::Russian, 12.04, "12,0 с"}, {TLanguage::Russian, 0.084, "84 мс"},
        {TLanguage::English, 0.084, "84 ms"},
    };
    for (const TCase& c : cases) {
        SetLanguage(c.Language);
        EXPECT_EQ(Duration(c.Seconds), c.Text) << c.Seconds;
    }
    // Puts English back for tests that run later in the same process.
    SetLanguage(TLanguage::English);
}

TEST(Durations, DecimalTextTakesTheLanguagesMark) {
    SetLanguage(TLanguage::Russian);
    EXPECT_EQ(DecimalText(27.35, 1), "27,4");
    SetLanguage(TLanguage::English);
    EXPECT_EQ(DecimalText(27.35, 1), "27.4");
}
