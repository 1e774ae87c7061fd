/*
 * Checks the conversions between ordinary values and the narrow fields of the scale's data:
 * rounded numbers, prices, limited numbers, texts, shelf lives and label formats. Most tests walk
 * a table of inputs and literal expected results, with rows on both sides of each limit. An empty
 * optional stands for a refused input, whereas a value that merely overflows often wraps to its
 * low bits. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include "ValueConvert.h"

namespace {

// Gives the bytes in decimal and in stored order, which for a date is year, month, day: 15 March
// 2007 reads "7,3,15".
std::string Bytes(const TShelfLife& v) {
    return std::to_string(v.Bytes[0]) + "," + std::to_string(v.Bytes[1]) + "," + std::to_string(v.Bytes[2]);
}

// A refused date becomes "none", so one text column in a table can hold both outcomes.
std::string Show(const std::optional<TShelfLife>& v) { return v ? Bytes(*v) : "none"; }

TShelfLife Life(uint8_t b0, uint8_t b1, uint8_t b2) { return TShelfLife{{b0, b1, b2}}; }

}  // namespace

TEST(Rounding, DoublesGoToNearestWithHalvesToEvenThenLow32Bits) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct TCase {
        double Value;
        std::optional<int32_t> Result;
    } cases[] = {
        {0.5, 0},
        {1.5, 2},
        {2.5, 2},
        {3.5, 4},
        {-0.5, 0},
        {-1.5, -2},
        {-2.5, -2},
        {2.4999999, 2},
        {2.5000001, 3},
        {-2.5000001, -3},
        {7.0, 7},
        {-1.0, -1},
        {2147483647.0, 2147483647},
        {2147483648.0, INT32_MIN},
        {4294967296.0 + 5, 5},
        {-4294967296.0 - 3, -3},
        {1e20, 1661992960},
        {nan, std::nullopt},
        {inf, std::nullopt},
        {-inf, std::nullopt},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(RoundHalfEven(c.Value), c.Result) << c.Value;
}

// The input counts ten thousandths, so 25000 is 2.5 and goes to 2. -5000 is an exact tie and goes
// to 0, while -5001 lies past it and gives -1. The last row is 2^32 + 7 units, of which the low 32
// bits leave 7.
TEST(Rounding, CurrencyGoesToNearestWithHalvesToEven) {
    struct TCase {
        int64_t TenThousandths;
        int32_t Result;
    } cases[] = {
        {15000, 2}, {25000, 2}, {35000, 4},  {-15000, -2}, {-25000, -2}, {12345, 1},
        {5000, 0},  {-5000, 0}, {-5001, -1}, {5001, 1},    {0, 0},       {42949672960000LL + 70000, 7},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(RoundCurrencyHalfEven(c.TenThousandths), c.Result) << c.TenThousandths;
}

TEST(Price, IsHundredthsRoundedHalfToEven) {
    struct TCase {
        double Price;
        uint32_t Field;
    } doubles[] = {
        {12.34, 1234},       {0.125, 12},         {0.375, 38},  {0.0, 0},
        {99999.99, 9999999}, {-1.0, 0xFFFFFF9Cu}, {1.005, 100}, {167772.15, 16777215},
    };
    for (const TCase& c : doubles)
        EXPECT_EQ(PriceFromDouble(c.Price), std::optional<uint32_t>(c.Field)) << c.Price;
    EXPECT_EQ(PriceFromDouble(std::nan("")), std::nullopt);

    EXPECT_EQ(PriceFromInteger(12), 1200u);
    EXPECT_EQ(PriceFromInteger(-1), 0xFFFFFF9Cu);
    EXPECT_EQ(PriceFromInteger(50000000), 705032704u);  // 5e9 wraps to its low 32 bits

    // One hundredth is 100 currency units, so 1250 is a tie at 12.5 and 3750 one at 37.5.
    EXPECT_EQ(PriceFromCurrency(123400), 1234u);  // 12.34
    EXPECT_EQ(PriceFromCurrency(1250), 12u);      // 0.125
    EXPECT_EQ(PriceFromCurrency(3750), 38u);      // 0.375
    EXPECT_EQ(PriceFromCurrency(-10000), 0xFFFFFF9Cu);

    EXPECT_DOUBLE_EQ(PriceToDouble(1234), 12.34);
    // Reading back treats the field as unsigned: a price stored from -1 returns as 4294967196
    // hundredths, not as -1.
    EXPECT_DOUBLE_EQ(PriceToDouble(0xFFFFFF9Cu), 42949671.96);
}

// The scale number is capped at 99 before it is cut to 8 bits. -156 passes the cap as a negative
// number and then becomes 100, which is above the cap.
TEST(NumberLimits, ScaleGoodsAndIconNumbers) {
    struct TScale {
        int32_t In;
        uint8_t Out;
    } scales[] = {
        {150, 99}, {99, 99}, {100, 99}, {98, 98}, {0, 0}, {-1, 255}, {-156, 100}, {INT32_MIN, 0},
    };
    for (const TScale& c : scales)
        EXPECT_EQ(ScaleNumberFrom(c.In), c.Out) << c.In;

    // Here the cut comes first and the limit second: 65537 wraps to 1 and is accepted, while -1
    // wraps to 65535 and is refused, not capped.
    struct TGoods {
        int32_t In;
        std::optional<uint16_t> Out;
    } goods[] = {
        {1000, std::nullopt},         {999, 999}, {65537, 1}, {0, 0}, {65536, 0}, {-1, std::nullopt},
        {65536 + 1000, std::nullopt},
    };
    for (const TGoods& c : goods)
        EXPECT_EQ(GoodsNumberFrom(c.In), c.Out) << c.In;

    // Same order as for goods, with 8 bits and a highest style of 3: 258 wraps to 2, -1 to 255.
    struct TIcon {
        int32_t In;
        std::optional<uint8_t> Out;
    } icons[] = {
        {4, std::nullopt}, {0, 0}, {3, 3}, {256 + 2, 2}, {-1, std::nullopt}, {255, std::nullopt},
    };
    for (const TIcon& c : icons)
        EXPECT_EQ(IconStyleFrom(c.In), c.Out) << c.In;
}

TEST(EventSource, KeepsTheTextAsItIs_RefusesEmptyTooLongOrZero) {
    struct TCase {
        const char* Label;
        // A std::string and not a char pointer, because the row with a zero inside has to pass its
        // length; a pointer would end the text at "Sc".
        std::string In;
        bool Kept;
    } cases[] = {
        {"the default", "Ponderant", true},
        {"one character", "1", true},
        {"Cyrillic in code page 1251", "\xC2\xE5\xF1\xFB 2", true},  // "Весы 2"
        {"blanks around, kept", "  Scale 3 ", true},
        {"a blank alone", " ", true},
        {"255 characters", std::string(255, 'x'), true},
        {"empty", "", false},
        {"256 characters", std::string(256, 'x'), false},
        {"a zero inside", std::string("Sc\0ale", 6), false},
    };
    for (const TCase& c : cases) {
        // The label names the row in a failure message, since the inputs themselves may be 256
        // characters long or contain a zero.
        SCOPED_TRACE(c.Label);
        const std::optional<std::string> out = EventSourceFrom(c.In);
        EXPECT_EQ(out.has_value(), c.Kept);
        if (out) EXPECT_EQ(*out, c.In);
    }
}

// The third byte decides: nonzero means a date, even with month 0, and zero means a number with
// its low byte first. 44,1,0 is therefore 44 + 1 * 256 = 300.
TEST(ShelfLife, ReadsAsDateTextOrNumber) {
    struct TCase {
        TShelfLife Value;
        bool IsDate;
        int32_t Number;
        const char* Text;
    } cases[] = {
        {Life(15, 3, 7), true, 0, "07.03.15"}, {Life(7, 3, 15), true, 0, "15.03.07"},
        {Life(5, 2, 1), true, 0, "01.02.05"},  {Life(200, 12, 31), true, 0, "31.12.200"},
        {Life(0, 0, 1), true, 0, "01.00.00"},  {Life(44, 1, 0), false, 300, ""},
        {Life(255, 255, 0), false, 65535, ""}, {Life(0, 0, 0), false, 0, ""},
    };
    for (const TCase& c : cases) {
        const TShelfLifeReading r = ReadShelfLife(c.Value);
        EXPECT_EQ(r.IsDate, c.IsDate) << Bytes(c.Value);
        // Only the half that belongs to the row's kind is compared; the other column is a filler.
        if (c.IsDate)
            EXPECT_EQ(r.Text, c.Text) << Bytes(c.Value);
        else
            EXPECT_EQ(r.Number, c.Number) << Bytes(c.Value);
    }
}

// The current year is a parameter, which keeps the results independent of the day the test runs.
// It fills in a missing year, "15.03" giving 26 or 31, and places two-digit years: for 2026 the
// window is 1976 to 2075. The stored year counts from 2000 modulo 256, so 1976 is -24 and becomes
// 232. A lone number such as "300" is not a date.
TEST(ShelfLife, ParsesShortDatesInTheLocalesOrder) {
    const TShortDateLocale dmy{TDateOrder::DMY, "."};
    const TShortDateLocale mdy{TDateOrder::MDY, "/"};
    const TShortDateLocale ymd{TDateOrder::YMD, "-"};
    struct TCase {
        const char* Text;
        TShortDateLocale Locale;
        int CurrentYear;
        const char* Stored;
    } cases[] = {
        {"15.03.2007", dmy, 2026, "7,3,15"},
        {"1.2.5", dmy, 2026, "5,2,1"},
        {"15.03", dmy, 2026, "26,3,15"},
        {"15.03", dmy, 2031, "31,3,15"},
        {" 15 . 03 . 07 ", dmy, 2026, "7,3,15"},
        {"29.02.2024", dmy, 2026, "24,2,29"},
        {"29.02.2023", dmy, 2026, "none"},
        {"31.04.07", dmy, 2026, "none"},
        {"0.1.07", dmy, 2026, "none"},
        {"15.13.07", dmy, 2026, "none"},
        {"15.00.07", dmy, 2026, "none"},
        {"1.1.99", dmy, 2026, "255,1,1"},  // 1999: before 2000, modulo 256
        {"1.1.1999", dmy, 2026, "255,1,1"},
        {"1.1.76", dmy, 2026, "232,1,1"},   // 1976, the window's first year
        {"1.1.75", dmy, 2026, "75,1,1"},    // 2075, the window's last year
        {"1.1.050", dmy, 2026, "50,1,1"},   // three digits: the year 50 itself
        {"1.1.2300", dmy, 2026, "44,1,1"},  // 300, low 8 bits
        {"300", dmy, 2026, "none"},
        {"", dmy, 2026, "none"},
        {"   ", dmy, 2026, "none"},
        {"15.03.2007x", dmy, 2026, "none"},
        {"15-03-2007", dmy, 2026, "none"},
        {"1.2.3.4", dmy, 2026, "none"},
        {"15..03", dmy, 2026, "none"},
        {"15.03.", dmy, 2026, "none"},
        {"1.1.12345", dmy, 2026, "none"},
        {"-1.2.05", dmy, 2026, "none"},
        {"12,5", dmy, 2026, "none"},
        {"03/15/2007", mdy, 2026, "7,3,15"},
        {"3/15", mdy, 2026, "26,3,15"},
        {"15/03/2007", mdy, 2026, "none"},
        {"2007-03-15", ymd, 2026, "7,3,15"},
        {"03-15", ymd, 2026, "26,3,15"},
        {"07-3-15", ymd, 2026, "7,3,15"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Show(ParseShelfLifeDate(c.Text, c.Locale, c.CurrentYear)), c.Stored) << '"' << c.Text << '"';
}

// An upper-case M stands for the month, and an empty format falls back to day, month, year.
TEST(ShelfLife, DateOrderComesFromTheFormatsFirstLetter) {
    EXPECT_EQ(DateOrderOf("dd.MM.yyyy"), TDateOrder::DMY);
    EXPECT_EQ(DateOrderOf("M/d/yyyy"), TDateOrder::MDY);
    EXPECT_EQ(DateOrderOf("yyyy-MM-dd"), TDateOrder::YMD);
    EXPECT_EQ(DateOrderOf("'day' d"), TDateOrder::DMY);
    EXPECT_EQ(DateOrderOf(""), TDateOrder::DMY);
}

// The counterpart of ReadShelfLife's number form: 300 splits into 44 and 1, and the zero third
// byte keeps it from being read as a date.
TEST(ShelfLife, NumberFormKeepsLow16BitsAndZeroDay) {
    EXPECT_EQ(Bytes(ShelfLifeFromNumber(300)), "44,1,0");
    EXPECT_EQ(Bytes(ShelfLifeFromNumber(65536 + 5)), "5,0,0");
    EXPECT_EQ(Bytes(ShelfLifeFromNumber(-1)), "255,255,0");
    EXPECT_EQ(Bytes(ShelfLifeFromNumber(0)), "0,0,0");
}

// Letters 0 to 3 show as A to D; an index beyond them, such as 7, leaves the number alone. The
// pair 0,0 gives an empty text, although 1,0 still gives "B0".
TEST(LabelFormat, ReadsAsLetterAndNumber) {
    struct TCase {
        TLabelFormat Format;
        const char* Text;
    } cases[] = {
        {{1, 40}, "B40"}, {{3, 0}, "D0"}, {{0, 30}, "A30"}, {{7, 40}, "40"},
        {{0, 0}, ""},     {{0, 5}, "A5"}, {{1, 0}, "B0"},   {{2, 255}, "C255"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FormatLabelFormat(c.Format), c.Text) << c.Text;
}

// The second character is the number's tens, so "A4" and "A40" both give 40, and whatever follows
// is ignored. Which digits are allowed depends on the letter: "B3" passes but "A3" does not. Case
// and a leading blank matter.
TEST(LabelFormat, AcceptsOnlyFormatNamesByTheirFirstTwoCharacters) {
    struct TCase {
        // One row splits its literal in two because a hex escape swallows every hex digit after
        // it, and the 5 would become part of the escape.
        const char* Text;
        bool Valid;
        uint8_t Letter;
        uint8_t Number;
    } cases[] = {
        {"A4", true, 0, 40},
        {"A40", true, 0, 40},
        {"A9x", true, 0, 90},
        {"B3", true, 1, 30},
        {"B5", true, 1, 50},
        {"C9", true, 2, 90},
        {"D0", true, 3, 0},
        {"D0 and more", true, 3, 0},
        {"A3", false, 0, 0},
        {"a4", false, 0, 0},
        {"E5", false, 0, 0},
        {"D1", false, 0, 0},
        {"B", false, 0, 0},
        {"", false, 0, 0},
        {"B2", false, 0, 0},
        {"C0", false, 0, 0},
        {"\xc0"
         "5",
         false, 0, 0},
        {" B5", false, 0, 0},
    };
    for (const TCase& c : cases) {
        const auto f = ParseLabelFormat(c.Text);
        ASSERT_EQ(f.has_value(), c.Valid) << c.Text;
        if (f) {
            EXPECT_EQ(f->FormatLetter, c.Letter) << c.Text;
            EXPECT_EQ(f->FormatNumber, c.Number) << c.Text;
        }
    }
}

// For letter 0 the count grows by 2 for each 10 above 40, so 90 gives 10; for letters 1 and 2 it
// starts from 30, so 90 gives 12. The rows with letters 3 and 200 give 0 whatever the number. For
// letters 0 to 2 a number outside the table, such as 35, gives no result, which differs from a
// count of 0.
TEST(LabelFormat, InfoLineCountFollowsTheTable) {
    struct TCase {
        uint8_t Letter;
        uint8_t Number;
        std::optional<uint8_t> Lines;
    } cases[] = {
        {0, 30, 0},
        {0, 40, 0},
        {0, 50, 2},
        {0, 60, 4},
        {0, 70, 6},
        {0, 80, 8},
        {0, 90, 10},
        {1, 30, 0},
        {1, 40, 2},
        {1, 50, 4},
        {1, 60, 6},
        {1, 70, 8},
        {1, 80, 10},
        {1, 90, 12},
        {2, 30, 0},
        {2, 40, 2},
        {2, 90, 12},
        {3, 0, 0},
        {3, 90, 0},
        {200, 17, 0},
        {0, 35, std::nullopt},
        {1, 0, std::nullopt},
        {2, 100, std::nullopt},
        {0, 0, std::nullopt},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(InfoLineCountFor(TLabelFormat{c.Letter, c.Number}), c.Lines) << int(c.Letter) << "/" << int(c.Number);
}
