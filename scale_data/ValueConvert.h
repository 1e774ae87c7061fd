// The decisions behind the property conversions, apart from the variant and locale calls that
// feed them: rounding, the price, the shelf-life value, the label format and the number of
// information lines a format allows. Pure: no Win32; the time and the locale are parameters.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include "ScaleRecords.h"

// ---- Numbers

// Nearest integer, exact halves to the even neighbour, then the low 32 bits of it.
// None for NaN and infinities, which have no nearest integer.
std::optional<int32_t> RoundHalfEven(double value);

// The same for a currency value (a count of ten-thousandths, as OLE holds it).
int32_t RoundCurrencyHalfEven(int64_t tenThousandths);

// The price field for a price: the value times 100, then the integer conversion above.
// An integer stays an integer (its product wraps to 32 bits); a currency value is scaled exactly.
std::optional<uint32_t> PriceFromDouble(double price);
uint32_t PriceFromInteger(int32_t price);
uint32_t PriceFromCurrency(int64_t tenThousandths);

// The price a script reads: the 32-bit field, unsigned, in hundredths.
double PriceToDouble(uint32_t field);

// НомерВесов: above 99 (signed) becomes 99, then the low 8 bits.
uint8_t ScaleNumberFrom(int32_t value);

// НомерТовара: the low 16 bits if they are at most 999, otherwise none (refused).
std::optional<uint16_t> GoodsNumberFrom(int32_t value);

// ОтображатьИконку: the low 8 bits if they are 0..3, otherwise none (ignored).
std::optional<uint8_t> IconStyleFrom(int32_t value);

// ИсточникСобытий: the script's text as it is (letter case and blanks kept), if it has 1 to
// EventSourceMaxLength characters and no zero character; otherwise none (refused with a report).
// A script compares the source it set with the one its handler gets, so a text is never cut.
constexpr size_t EventSourceMaxLength = 255;
std::optional<std::string> EventSourceFrom(const std::string& text);

// ---- Shelf life

// What a read of СрокГодности gives: a number when the day byte is 0, otherwise a date text.
struct TShelfLifeReading {
    bool IsDate = false;
    int32_t Number = 0;
    std::string Text;
};
TShelfLifeReading ReadShelfLife(const TShelfLife& value);

// The order of day, month and year in a short date format, read from the format's first letter
// (d, M or y, either case). Day-month-year when the format names none.
enum class TDateOrder { DMY, MDY, YMD };
TDateOrder DateOrderOf(const std::string& shortDateFormat);

// The user's short date conventions, as the locale gives them.
struct TShortDateLocale {
    TDateOrder Order = TDateOrder::DMY;
    std::string Separator = ".";
};

// Parses text as a short date: two or three numbers in the locale's order, separated by its
// separator, blanks allowed around each number, nothing else. Two numbers (day and month) take
// currentYear; a year of one or two digits falls in the hundred years that begin 50 years before
// currentYear. Gives the stored form (year above 99 minus 2000, low 8 bits; month; day), or none
// when the text is not a valid date.
std::optional<TShelfLife> ParseShelfLifeDate(const std::string& text, const TShortDateLocale& locale, int currentYear);

// The number form: low byte, high byte, 0.
TShelfLife ShelfLifeFromNumber(int32_t value);

// ---- Label format

// The text of a label format: empty for 0, 0; else the letter (none for a letter byte above 3)
// followed by the number in decimal.
std::string FormatLabelFormat(const TLabelFormat& format);

// A format name: its first two characters, A4..A9, B3..B9, C3..C9 or D0 (case-sensitive; the
// rest of the text is ignored). None for anything else.
std::optional<TLabelFormat> ParseLabelFormat(const std::string& text);

// The number of information lines a label format allows; none where the count stays as it was
// (a number that is not 30..90 with the letters A, B, C).
std::optional<uint8_t> InfoLineCountFor(const TLabelFormat& format);
