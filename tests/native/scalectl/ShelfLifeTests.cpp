// Shelf-life values between the goods file, the component's texts and the scale's three bytes.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "ShelfLife.h"

// A third byte of 0 means a number of days, low byte first: 300 is 44 + 1 * 256. Otherwise the
// bytes are year less 2000, month and day, so 07.03.2015 is {15, 3, 7}. One byte for the year
// limits dates to 2000..2255.
TEST(ShelfLife, FileTextGivesTheScalesBytes) {
    struct TCase {
        std::string Text;
        bool Ok;
        TShelfLife Bytes;
    };
    // A year has two or four digits here, so 1.1.100 is refused. 29.02 is taken for 2024 and
    // refused for 2025, which is no leap year.
    const std::vector<TCase> cases = {
        {"", true, {0, 0, 0}},        {"0", true, {0, 0, 0}},
        {"300", true, {44, 1, 0}},    {" 65535 ", true, {255, 255, 0}},
        {"65536", false, {}},         {"07.03.2015", true, {15, 3, 7}},
        {"7.3.15", true, {15, 3, 7}}, {"29.02.2024", true, {24, 2, 29}},
        {"29.02.2025", false, {}},    {"31.12.2255", true, {255, 12, 31}},
        {"01.01.2256", false, {}},    {"01.01.1999", false, {}},
        {"01.13.2020", false, {}},    {"00.01.2020", false, {}},
        {"1.1.100", false, {}},       {"1.1", false, {}},
        {"1/1/2020", false, {}},      {"-1", false, {}},
    };
    for (const TCase& c : cases) {
        // Filled with nines so that the cases expecting zeros pass only if the parser really
        // writes them.
        TShelfLife value{9, 9, 9};
        std::string why;
        EXPECT_EQ(ParseShelfLifeText(c.Text, value, why), c.Ok) << c.Text;
        if (c.Ok) {
            EXPECT_EQ(value, c.Bytes) << c.Text;
        } else {
            EXPECT_FALSE(why.empty()) << c.Text;
        }
    }
}

TEST(ShelfLife, FileTextOfBytesReadsBack) {
    // {0, 1, 1} is 01.01.2000: a zero first byte is still a date, because the day isn't 0.
    const std::vector<TShelfLife> values = {{0, 0, 0}, {44, 1, 0}, {255, 255, 0}, {15, 3, 7}, {0, 1, 1}, {255, 12, 31}};
    for (const TShelfLife& v : values) {
        TShelfLife back{};
        std::string why;
        ASSERT_TRUE(ParseShelfLifeText(ShelfLifeText(v), back, why)) << ShelfLifeText(v) << ": " << why;
        EXPECT_EQ(back, v) << ShelfLifeText(v);
    }
    // Whatever form was read, the text written has two-digit day and month and a four-digit year.
    EXPECT_EQ(ShelfLifeText({15, 3, 7}), "07.03.2015");
    EXPECT_EQ(ShelfLifeText({44, 1, 0}), "300");
}

// Here the last part is the year byte itself, so 31.12.150 stands for 2150, a form the file parser
// refuses. 256 doesn't fit the byte, and a plain number of days such as 300 is no date.
TEST(ShelfLife, ComponentDateTextGivesTheBytes) {
    struct TCase {
        std::string Text;
        bool Ok;
        TShelfLife Bytes;
    };
    const std::vector<TCase> cases = {
        {"07.03.15", true, {15, 3, 7}}, {"31.12.150", true, {150, 12, 31}},
        {"01.01.00", true, {0, 1, 1}},  {"300", false, {}},
        {"00.01.15", false, {}},        {"1.2", false, {}},
        {"01.01.256", false, {}},
    };
    for (const TCase& c : cases) {
        TShelfLife value{};
        EXPECT_EQ(ShelfLifeOfComponentText(c.Text, value), c.Ok) << c.Text;
        if (c.Ok) {
            EXPECT_EQ(value, c.Bytes) << c.Text;
        }
    }
}

TEST(ShelfLife, DateTextFollowsTheLocalesPattern) {
    // 5 March 2007: the three values differ, so swapped parts would show, and day and month are
    // below 10, so the padding shows too. The pattern's yy still gives four digits, and quotes
    // around literal text are dropped.
    const TShelfLife date{7, 3, 5};
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"dd.MM.yyyy", "05.03.2007"}, {"dd.MM.yy", "05.03.2007"},   {"M/d/yyyy", "3/5/2007"},
        {"yyyy-MM-dd", "2007-03-05"}, {"d'.'M'.'yyyy", "5.3.2007"},
    };
    for (const auto& [pattern, text] : cases)
        EXPECT_EQ(DateTextForPattern(pattern, date), text) << pattern;
}
