/*
 * Converts between script values and the scale's fields: rounded numbers and prices, range-checked
 * settings, shelf lives and label formats. Most functions stand alone and keep no state; those
 * that can refuse their input return an empty optional. The integer price paths share one
 * half-even division, while doubles have their own rounding with the same rule. Shelf lives and
 * label formats have a reading and a writing side that must agree on the same byte layout.
 */
#include "ValueConvert.h"
#include <cmath>
#include <cstdio>

namespace {

constexpr double TwoTo32 = 4294967296.0;

// Drops the high half instead of clamping: 4294967297 gives 1.
int32_t Low32(int64_t value) { return int32_t(uint32_t(uint64_t(value))); }

// Floor division with the remainder in [0, divisor), then the nearest quotient, halves to even.
int64_t RoundQuotientHalfEven(int64_t value, int64_t divisor) {
    // C++ division truncates toward zero, so a negative remainder is moved up first. For -25 / 10,
    // q = -2 and r = -5 become -3 and 5; that is a tie with q odd, so the result is -2.
    int64_t q = value / divisor;
    int64_t r = value % divisor;
    if (r < 0) {
        q -= 1;
        r += divisor;
    }
    if (2 * r > divisor || (2 * r == divisor && (q & 1) != 0)) q += 1;
    return q;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must already be within 1..12, as it indexes the table.
int DaysInMonth(int year, int month) {
    static const int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : Days[month - 1];
}

// The digit count is kept beside the value because a year of one or two digits is read differently
// from a longer one.
struct TDateNumber {
    int Value = 0;
    int Digits = 0;
};

// Up to three numbers of at most four digits each, separated by the separator; blanks may stand
// around every number. Fails on anything else.
bool ScanDateNumbers(const std::string& text, const std::string& separator, TDateNumber numbers[3], int& count) {
    // Four digits also keep Value at 9999 or less, so it cannot overflow.
    constexpr int MaxDigits = 4;
    size_t pos = 0;
    count = 0;
    auto skipBlanks = [&] {
        while (pos < text.size() && IsBlank(text[pos]))
            ++pos;
    };
    auto takeSeparator = [&] {
        // The separator must not be empty: an empty one would match everywhere without moving pos.
        if (text.compare(pos, separator.size(), separator) == 0) {
            pos += separator.size();
            return true;
        }
        return false;
    };
    for (;;) {
        skipBlanks();
        TDateNumber n;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            if (++n.Digits > MaxDigits) return false;
            n.Value = n.Value * 10 + (text[pos] - '0');
            ++pos;
        }
        // Refuses a fourth number, and also a trailing separator, since "1.2." comes back here
        // with no digits.
        if (n.Digits == 0 || count == 3) return false;
        numbers[count++] = n;
        // Tried before blanks are skipped, because the separator may itself be or begin with a
        // blank that the skipping would swallow.
        if (takeSeparator()) continue;
        skipBlanks();
        if (takeSeparator()) continue;
        return pos == text.size();
    }
}

// Information lines by format number, for the letter A and for the letters B and C.
struct TInfoLineRow {
    uint8_t FormatNumber;
    uint8_t LinesA;
    uint8_t LinesBC;
};
// Each step of ten in the format number adds two lines, up to 12; at the same number the letter A
// has two fewer than B and C, but not below zero.
constexpr TInfoLineRow InfoLineTable[] = {
    {30, 0, 0}, {40, 0, 2}, {50, 2, 4}, {60, 4, 6}, {70, 6, 8}, {80, 8, 10}, {90, 10, 12},
};

}  // namespace

// Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4. Results beyond 32 bits wrap, so
// 4294967301 gives 5; NaN and infinities give nothing.
std::optional<int32_t> RoundHalfEven(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double below = std::floor(value);
    const double fraction = value - below;  // exact for every double
    double rounded = below;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0)) rounded = below + 1.0;
    double low = std::fmod(rounded, TwoTo32);
    // fmod keeps the sign of its first argument, and converting a negative double to unsigned is
    // undefined. Here -1 becomes 4294967295, which ends up as -1 again.
    if (low < 0) low += TwoTo32;
    return int32_t(uint32_t(low));
}

int32_t RoundCurrencyHalfEven(int64_t tenThousandths) { return Low32(RoundQuotientHalfEven(tenThousandths, 10000)); }

// The field holds hundredths, so 12.34 becomes 1234. A product that overflows to infinity is
// refused by the rounding.
std::optional<uint32_t> PriceFromDouble(double price) {
    const auto field = RoundHalfEven(price * 100.0);
    if (!field) return std::nullopt;
    return uint32_t(*field);
}

// Multiplied as unsigned so that a large price wraps instead of overflowing a signed integer.
uint32_t PriceFromInteger(int32_t price) { return uint32_t(price) * 100u; }

// For example, 12.345 arrives as 123450; divided by 100 that is a tie between 1234 and 1235, and
// the even 1234 is kept.
uint32_t PriceFromCurrency(int64_t tenThousandths) {
    // value * 100 in ten-thousandths is value / 100 in units: no product that could overflow.
    return uint32_t(Low32(RoundQuotientHalfEven(tenThousandths, 100)));
}

double PriceToDouble(uint32_t field) { return double(field) / 100.0; }

// The cap is applied before narrowing, so 256 gives 99 and not 0.
uint8_t ScaleNumberFrom(int32_t value) { return uint8_t(value > 99 ? 99 : value); }

// Narrowed first, then checked: 1000 is refused, while 65537 counts as 1. Zero passes.
std::optional<uint16_t> GoodsNumberFrom(int32_t value) {
    const uint16_t number = uint16_t(value);
    if (number > 999) return std::nullopt;
    return number;
}

std::optional<uint8_t> IconStyleFrom(int32_t value) {
    const uint8_t style = uint8_t(value);
    if (style > 3) return std::nullopt;
    return style;
}

// A zero character inside the text is refused, as a reader of C strings would stop there.
std::optional<std::string> EventSourceFrom(const std::string& text) {
    if (text.empty() || text.size() > EventSourceMaxLength) return std::nullopt;
    if (text.find('\0') != std::string::npos) return std::nullopt;
    return text;
}

// Byte 2, the day, tells the two forms apart. Bytes 10, 1, 0 read as the number 266; bytes 24, 3,
// 5 read as the date "05.03.24".
TShelfLifeReading ReadShelfLife(const TShelfLife& value) {
    TShelfLifeReading reading;
    if (value.Bytes[2] == 0) {
        reading.Number = value.Bytes[0] + 256 * value.Bytes[1];
        return reading;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%2d.%2d.%2d", value.Bytes[2], value.Bytes[1], value.Bytes[0]);
    reading.IsDate = true;
    reading.Text = text;
    // The format pads with blanks, which become leading zeros here.
    for (char& c : reading.Text)
        if (c == ' ') c = '0';
    return reading;
}

// The first day, month or year letter decides and other characters are passed over: "yyyy-MM-dd"
// gives YMD. With no such letter the order is DMY.
TDateOrder DateOrderOf(const std::string& shortDateFormat) {
    for (char c : shortDateFormat) {
        switch (c) {
        case 'd':
        case 'D': return TDateOrder::DMY;
        case 'M':
        case 'm': return TDateOrder::MDY;
        case 'y':
        case 'Y': return TDateOrder::YMD;
        default: break;
        }
    }
    return TDateOrder::DMY;
}

std::optional<TShelfLife> ParseShelfLifeDate(const std::string& text, const TShortDateLocale& locale, int currentYear) {
    const std::string separator = locale.Separator.empty() ? std::string(".") : locale.Separator;
    TDateNumber n[3];
    int count = 0;
    if (!ScanDateNumbers(text, separator, n, count) || count < 2) return std::nullopt;

    // The default year is marked as having four digits so that the two-digit window below leaves
    // it alone.
    TDateNumber day, month, year{currentYear, 4};
    switch (locale.Order) {
    case TDateOrder::DMY:
        day = n[0];
        month = n[1];
        if (count == 3) year = n[2];
        break;
    case TDateOrder::MDY:
        month = n[0];
        day = n[1];
        if (count == 3) year = n[2];
        break;
    case TDateOrder::YMD:
        if (count == 3) {
            year = n[0];
            month = n[1];
            day = n[2];
        } else {
            // With the year left out, the remaining order is month, then day.
            month = n[0];
            day = n[1];
        }
        break;
    }

    int y = year.Value;
    if (year.Digits <= 2) {
        // Places a short year in the hundred years that start 50 before the current one. For 2024
        // the window starts at 1974: 74 stays 1974, while 73 first gives 1973 and moves on to
        // 2073.
        const int windowStart = currentYear - 50;
        y += windowStart - windowStart % 100;
        if (y < windowStart) y += 100;
    }
    // The month is checked before DaysInMonth is called with it.
    if (y < 1 || y > 9999 || month.Value < 1 || month.Value > 12 || day.Value < 1 ||
        day.Value > DaysInMonth(y, month.Value))
        return std::nullopt;

    if (y > 99) y -= 2000;
    TShelfLife value;
    value.Bytes[0] = uint8_t(y);
    value.Bytes[1] = uint8_t(month.Value);
    // At least 1 after the check above, so ReadShelfLife takes the value for a date.
    value.Bytes[2] = uint8_t(day.Value);
    return value;
}

// Keeps the low 16 bits, low byte first: 300 is stored as 44, 1. The zero in byte 2 marks a
// number.
TShelfLife ShelfLifeFromNumber(int32_t value) {
    TShelfLife life;
    life.Bytes[0] = uint8_t(value);
    life.Bytes[1] = uint8_t(value >> 8);
    life.Bytes[2] = 0;
    return life;
}

// Both bytes zero stand for no format and give an empty text. A letter code above 3 leaves just
// the number.
std::string FormatLabelFormat(const TLabelFormat& format) {
    if (format.FormatLetter == 0 && format.FormatNumber == 0) return std::string();
    static const char Letters[] = "ABCD";
    std::string text;
    if (format.FormatLetter <= 3) text += Letters[format.FormatLetter];
    return text + std::to_string(format.FormatNumber);
}

// Reads the first two characters and ignores the rest, so "B6" and the "B60" written by
// FormatLabelFormat give the same format. Lower-case letters are refused.
std::optional<TLabelFormat> ParseLabelFormat(const std::string& text) {
    if (text.size() < 2) return std::nullopt;
    const char letter = text[0];
    const char digit = text[1];
    char lowest, highest;
    uint8_t letterCode;
    switch (letter) {
    case 'A':
        letterCode = 0;
        lowest = '4';
        highest = '9';
        break;
    case 'B':
        letterCode = 1;
        lowest = '3';
        highest = '9';
        break;
    case 'C':
        letterCode = 2;
        lowest = '3';
        highest = '9';
        break;
    case 'D':
        letterCode = 3;
        lowest = '0';
        highest = '0';
        break;
    default: return std::nullopt;
    }
    if (digit < lowest || digit > highest) return std::nullopt;
    TLabelFormat format;
    format.FormatLetter = letterCode;
    format.FormatNumber = uint8_t((digit - '0') * 10);
    return format;
}

std::optional<uint8_t> InfoLineCountFor(const TLabelFormat& format) {
    // Answered before the search, since D's number 0 has no row in the table.
    if (format.FormatLetter >= 3) return uint8_t(0);
    for (const TInfoLineRow& row : InfoLineTable)
        if (row.FormatNumber == format.FormatNumber) return format.FormatLetter == 0 ? row.LinesA : row.LinesBC;
    // A number without a row, such as 35, has no known line count, which differs from a count of
    // zero.
    return std::nullopt;
}
