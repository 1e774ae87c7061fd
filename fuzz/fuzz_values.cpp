// Fuzzes the property value conversions: rounding and prices from any double, currency and
// integer; the number limits of НомерВесов, НомерТовара and ОтображатьИконку; shelf-life values
// read and parsed back; short dates from any text with any order, separator and current year, and
// dates built from their parts that must parse to what they say; label formats both ways and the
// information lines they allow. The undefined-behaviour sanitizer watches every conversion.
//
// Input: byte 0 picks the group, the rest is the group's material (missing bytes read as 0).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include "ValueConvert.h"

namespace {

#define CHECK(cond)                                                                             \
    do {                                                                                        \
        if (!(cond)) {                                                                          \
            std::fprintf(stderr, "fuzz_values: check failed: %s (line %d)\n", #cond, __LINE__); \
            std::abort();                                                                       \
        }                                                                                       \
    } while (0)

class TInput {
public:
    TInput(const uint8_t* data, size_t size) : Data(data), Size(size) {}
    uint8_t Byte() { return Pos < Size ? Data[Pos++] : 0; }
    template <typename T>
    T Raw() {
        uint8_t bytes[sizeof(T)] = {};
        for (uint8_t& b : bytes)
            b = Byte();
        T value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
    std::string Text(size_t maxLength) {
        std::string text;
        while (Pos < Size && text.size() < maxLength)
            text += char(Data[Pos++]);
        return text;
    }
    std::string Rest() { return Text(SIZE_MAX); }

private:
    const uint8_t* Data;
    size_t Size;
    size_t Pos = 0;
};

int32_t Low32(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }

// Nearest integer with halves to even, by the floating-point unit's own rounding, then low 32 bits.
int32_t ReferenceRound(double value) {
    const double r = std::nearbyint(value);
    if (std::fabs(r) < 9.2e18) return Low32(int64_t(r));
    double low = std::fmod(r, 4294967296.0);
    if (low < 0) low += 4294967296.0;
    return int32_t(uint32_t(low));
}

// value / divisor to the nearest, halves to even, on magnitudes (the rule is symmetric).
int32_t ReferenceDivideRound(int64_t value, int64_t divisor) {
    const bool negative = value < 0;
    const unsigned __int128 magnitude = negative ? -static_cast<__int128>(value) : static_cast<__int128>(value);
    unsigned __int128 q = magnitude / divisor;
    const unsigned __int128 r = magnitude % divisor;
    if (2 * r > unsigned(divisor) || (2 * r == unsigned(divisor) && (q & 1) != 0)) ++q;
    const __int128 signedQ = negative ? -static_cast<__int128>(q) : static_cast<__int128>(q);
    return int32_t(uint32_t(uint64_t(static_cast<unsigned __int128>(signedQ))));
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysIn(int y, int m) {
    static const int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : Days[m - 1];
}

// A one- or two-digit year in the hundred years that begin 50 years before the current year.
int WindowedYear(int twoDigits, int currentYear) {
    const int start = currentYear - 50;
    int lowest = start - ((start % 100) + 100) % 100;  // the hundred that holds the window's start
    int y = lowest + twoDigits;
    if (y < start) y += 100;
    return y;
}

std::optional<TShelfLife> StoredDate(int y, int m, int d) {
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > DaysIn(y, m)) return std::nullopt;
    if (y > 99) y -= 2000;
    TShelfLife life;
    life.Bytes[0] = uint8_t(y);
    life.Bytes[1] = uint8_t(m);
    life.Bytes[2] = uint8_t(d);
    return life;
}

bool Same(const std::optional<TShelfLife>& a, const std::optional<TShelfLife>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || std::memcmp(a->Bytes, b->Bytes, 3) == 0;
}

// Realistic current years: what the system clock can give, kept to four-digit years.
int CurrentYearFrom(TInput& in) { return 1601 + in.Raw<uint16_t>() % (9999 - 1601 + 1); }

TDateOrder OrderFrom(uint8_t b) {
    return b % 3 == 0 ? TDateOrder::DMY : b % 3 == 1 ? TDateOrder::MDY : TDateOrder::YMD;
}

void Numbers(TInput& in) {
    const double value = in.Raw<double>();
    const auto rounded = RoundHalfEven(value);
    CHECK(rounded.has_value() == std::isfinite(value));
    if (rounded) CHECK(*rounded == ReferenceRound(value));

    const auto price = PriceFromDouble(value);
    CHECK(price.has_value() == std::isfinite(value * 100.0));
    if (price) CHECK(*price == uint32_t(ReferenceRound(value * 100.0)));

    const int64_t currency = in.Raw<int64_t>();
    CHECK(RoundCurrencyHalfEven(currency) == ReferenceDivideRound(currency, 10000));
    CHECK(PriceFromCurrency(currency) == uint32_t(ReferenceDivideRound(currency, 100)));

    const int32_t integer = in.Raw<int32_t>();
    CHECK(PriceFromInteger(integer) == uint32_t(uint64_t(int64_t(integer) * 100)));
    // A price written in hundredths reads back as the same field, and the field as the price.
    CHECK(PriceFromDouble(integer / 100.0) == std::optional<uint32_t>(uint32_t(integer)));
    const uint32_t field = uint32_t(integer);
    CHECK(PriceFromDouble(PriceToDouble(field)) == std::optional<uint32_t>(field));
    CHECK(PriceToDouble(field) >= 0.0 && PriceToDouble(field) <= 42949672.95);

    CHECK(ScaleNumberFrom(integer) == (integer > 99 ? 99 : uint8_t(integer)));
    const uint16_t low16 = uint16_t(integer);
    CHECK(GoodsNumberFrom(integer) == (low16 <= 999 ? std::optional<uint16_t>(low16) : std::nullopt));
    const uint8_t low8 = uint8_t(integer);
    CHECK(IconStyleFrom(integer) == (low8 <= 3 ? std::optional<uint8_t>(low8) : std::nullopt));

    const TShelfLife number = ShelfLifeFromNumber(integer);
    CHECK(number.Bytes[0] == uint8_t(integer) && number.Bytes[1] == uint8_t(uint32_t(integer) >> 8));
    CHECK(number.Bytes[2] == 0);
    const TShelfLifeReading reading = ReadShelfLife(number);
    CHECK(!reading.IsDate && reading.Number == (uint32_t(integer) & 0xFFFF));
}

void ShelfLifeRead(TInput& in) {
    TShelfLife life;
    for (uint8_t& b : life.Bytes)
        b = in.Byte();
    const int currentYear = CurrentYearFrom(in);
    const TShelfLifeReading reading = ReadShelfLife(life);
    if (life.Bytes[2] == 0) {
        CHECK(!reading.IsDate && reading.Text.empty());
        CHECK(reading.Number == life.Bytes[0] + 256 * life.Bytes[1]);
        return;
    }
    char expected[16];
    std::snprintf(expected, sizeof expected, "%02u.%02u.%02u", unsigned(life.Bytes[2]), unsigned(life.Bytes[1]),
                  unsigned(life.Bytes[0]));
    CHECK(reading.IsDate && reading.Text == expected);

    // Parsed back with the dotted day-month-year format: the year as the text gives it.
    TShortDateLocale locale;
    const int year = life.Bytes[0] <= 99 ? WindowedYear(life.Bytes[0], currentYear) : life.Bytes[0];
    const auto parsed = ParseShelfLifeDate(reading.Text, locale, currentYear);
    if (year > 9999) return;  // beyond four-digit years the outcome is the converter's choice
    CHECK(Same(parsed, StoredDate(year, life.Bytes[1], life.Bytes[2])));
    // Within this century the value comes back unchanged.
    if (parsed && year >= 2000 && year <= 2099) CHECK(Same(parsed, life));
}

void DateFromAnyText(TInput& in) {
    TShortDateLocale locale;
    locale.Order = OrderFrom(in.Byte());
    locale.Separator = in.Text(in.Byte() % 5);
    const int currentYear = CurrentYearFrom(in);
    const std::string text = in.Rest();
    const auto parsed = ParseShelfLifeDate(text, locale, currentYear);
    if (!parsed) return;
    CHECK(parsed->Bytes[1] >= 1 && parsed->Bytes[1] <= 12);
    CHECK(parsed->Bytes[2] >= 1 && parsed->Bytes[2] <= 31);
    // Blanks around the whole text change nothing, where the separator has no blank of its own.
    if (locale.Separator.find_first_of(" \t") == std::string::npos)
        CHECK(Same(parsed, ParseShelfLifeDate(" \t" + text + "\t ", locale, currentYear)));
}

// A date written from its parts, with leading zeros, blanks and any separator without digits or
// blanks, parses to exactly the parts' date, or to none when the parts are no date.
void DateFromParts(TInput& in) {
    TShortDateLocale locale;
    locale.Order = OrderFrom(in.Byte());
    static const char* const Separators[] = {".", "/", "-", "'", ". ", "x"};
    const uint8_t pick = in.Byte();
    if (pick < 200) {
        locale.Separator = Separators[pick % 6];
    } else {
        locale.Separator = in.Text(1 + pick % 4);
        for (char& c : locale.Separator)
            if ((c >= '0' && c <= '9') || c == ' ' || c == '\t' || c == 0) c = '/';
    }
    const int currentYear = CurrentYearFrom(in);
    const bool withYear = in.Byte() % 4 != 0;
    const int day = in.Byte() % 40;
    const int month = in.Byte() % 15;
    const int yearDigits = 1 + in.Byte() % 4;
    static const int Powers[] = {10, 100, 1000, 10000};
    const int yearValue = in.Raw<uint16_t>() % Powers[yearDigits - 1];
    const uint8_t zeros = in.Byte();
    const uint8_t blanks = in.Byte();

    auto number = [&](int value, int digits, int slot) {
        std::string digitsText = std::to_string(value);
        // Leading zeros up to the year's digit count, or up to four digits for day and month.
        const size_t width = slot == 2 ? size_t(digits) : size_t(1 + ((zeros >> (2 * slot)) & 3));
        while (digitsText.size() < width)
            digitsText = "0" + digitsText;
        const char* blank = (blanks >> (2 * slot)) & 1 ? " " : "";
        const char* after = (blanks >> (2 * slot)) & 2 ? "\t " : "";
        return std::string(blank) + digitsText + after;
    };
    const std::string d = number(day, 0, 0), m = number(month, 0, 1);
    std::string y = number(yearValue, yearDigits, 2);
    const std::string& sep = locale.Separator;
    std::string text;
    switch (locale.Order) {
    case TDateOrder::DMY: text = withYear ? d + sep + m + sep + y : d + sep + m; break;
    case TDateOrder::MDY: text = withYear ? m + sep + d + sep + y : m + sep + d; break;
    case TDateOrder::YMD: text = withYear ? y + sep + m + sep + d : m + sep + d; break;
    }

    int year = currentYear;
    if (withYear) year = yearDigits <= 2 ? WindowedYear(yearValue, currentYear) : yearValue;
    const auto parsed = ParseShelfLifeDate(text, locale, currentYear);
    if (year > 9999) return;  // beyond four-digit years the outcome is the converter's choice
    if (!Same(parsed, StoredDate(year, month, day))) {
        std::fprintf(stderr, "date text \"%s\" separator \"%s\" current year %d\n", text.c_str(), sep.c_str(),
                     currentYear);
        CHECK(false);
    }
}

void LabelFormats(TInput& in) {
    TLabelFormat raw;
    raw.FormatLetter = in.Byte();
    raw.FormatNumber = in.Byte();
    const std::string shown = FormatLabelFormat(raw);
    std::string expected;
    if (raw.FormatLetter != 0 || raw.FormatNumber != 0) {
        if (raw.FormatLetter <= 3) expected += "ABCD"[raw.FormatLetter];
        expected += std::to_string(raw.FormatNumber);
    }
    CHECK(shown == expected);

    const auto count = InfoLineCountFor(raw);
    const int n = raw.FormatNumber;
    const bool listed = n >= 30 && n <= 90 && n % 10 == 0;
    if (raw.FormatLetter >= 3) {
        CHECK(count == std::optional<uint8_t>(0));
    } else if (!listed) {
        CHECK(!count.has_value());
    } else {
        const int lines = raw.FormatLetter == 0 ? (n <= 40 ? 0 : (n - 40) / 5) : (n - 30) / 5;
        CHECK(count == std::optional<uint8_t>(uint8_t(lines)));
    }

    const std::string text = in.Rest();
    const auto parsed = ParseLabelFormat(text);
    bool valid = text.size() >= 2;
    if (valid) {
        const char l = text[0], dgt = text[1];
        valid = (l == 'A' && dgt >= '4' && dgt <= '9') || ((l == 'B' || l == 'C') && dgt >= '3' && dgt <= '9') ||
                (l == 'D' && dgt == '0');
    }
    CHECK(parsed.has_value() == valid);
    if (!parsed) return;
    CHECK(parsed->FormatLetter == uint8_t(text[0] - 'A'));
    CHECK(parsed->FormatNumber == uint8_t((text[1] - '0') * 10));
    // What a script writes reads back as the letter and the full number, and parses the same.
    const std::string back = FormatLabelFormat(*parsed);
    CHECK(back == (text[0] == 'D' ? std::string("D0") : text.substr(0, 2) + "0"));
    const auto again = ParseLabelFormat(back);
    CHECK(again && again->FormatLetter == parsed->FormatLetter && again->FormatNumber == parsed->FormatNumber);
    CHECK(InfoLineCountFor(*parsed).has_value());
}

void DateOrders(TInput& in) {
    const std::string format = in.Rest();
    TDateOrder expected = TDateOrder::DMY;
    for (char c : format) {
        if (c == 'd' || c == 'D') {
            expected = TDateOrder::DMY;
            break;
        }
        if (c == 'm' || c == 'M') {
            expected = TDateOrder::MDY;
            break;
        }
        if (c == 'y' || c == 'Y') {
            expected = TDateOrder::YMD;
            break;
        }
    }
    CHECK(DateOrderOf(format) == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    TInput in(data + 1, size - 1);
    switch (data[0] % 6) {
    case 0: Numbers(in); break;
    case 1: ShelfLifeRead(in); break;
    case 2: DateFromAnyText(in); break;
    case 3: DateFromParts(in); break;
    case 4: LabelFormats(in); break;
    case 5: DateOrders(in); break;
    }
    return 0;
}
