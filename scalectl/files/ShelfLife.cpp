/*
 * Converts the three shelf-life bytes to and from the texts of the goods file and of the
 * component. The third byte decides the meaning: a day other than 0 makes a date, 0 makes a number
 * held in the first two bytes. Both text readers share one splitter for dotted numbers, but the
 * goods file's reader demands a real calendar date, while the component's reader takes whatever
 * bytes it is given.
 */
#include "ShelfLife.h"
#include <cstdio>
#include <vector>
#include "Texts.h"

namespace {

bool AllDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// Splits "a.b.c" into its parts; false unless there are exactly `count` parts of 1..maxDigits digits.
bool DottedNumbers(const std::string& text, size_t count, size_t maxDigits, std::vector<int>& parts) {
    parts.clear();
    size_t from = 0;
    while (true) {
        const size_t dot = text.find('.', from);
        const std::string part = text.substr(from, dot == std::string::npos ? std::string::npos : dot - from);
        // An empty part fails AllDigits, so "1..25" and a trailing dot are refused; the length
        // limit keeps std::stoi in range.
        if (!AllDigits(part) || part.size() > maxDigits) return false;
        parts.push_back(std::stoi(part));
        if (dot == std::string::npos) break;
        from = dot + 1;
    }
    return parts.size() == count;
}

std::string TwoDigits(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

TShelfLife ShelfLifeOfNumber(unsigned number) {
    // The low byte comes first: 300 is 256 + 44 and gives {44, 1, 0}. Bits above the lowest 16 are
    // dropped.
    return TShelfLife{static_cast<unsigned char>(number & 0xFF), static_cast<unsigned char>((number >> 8) & 0xFF), 0};
}

bool IsCalendarDate(int day, int month, int year) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1) return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= days[month - 1] + (month == 2 && leap ? 1 : 0);
}

bool ParseShelfLifeText(const std::string& raw, TShelfLife& value, std::string& why) {
    const std::string text = Trimmed(raw);
    if (text.empty()) {
        value = TShelfLife{0, 0, 0};
        return true;
    }
    if (AllDigits(text)) {
        // The length is tested first so that std::stoul never sees a long run of digits; "000005"
        // is therefore refused too.
        if (text.size() > 5 || std::stoul(text) > 65535) {
            why = Say(TText::ShelfNumberRange, {text});
            return false;
        }
        value = ShelfLifeOfNumber(static_cast<unsigned>(std::stoul(text)));
        return true;
    }
    std::vector<int> parts;
    // A year of three digits is neither the short nor the full form, so "1.2.025" is refused here.
    if (!DottedNumbers(text, 3, 4, parts) || text.substr(text.rfind('.') + 1).size() == 3) {
        why = Say(TText::ShelfNeither, {text});
        return false;
    }
    const bool shortYear = text.size() - text.rfind('.') - 1 <= 2;
    const int year = shortYear ? 2000 + parts[2] : parts[2];
    // The year is stored as its distance from 2000 in one byte, which ends at 2255.
    if (year < 2000 || year > 2255) {
        why = Say(TText::ShelfYearRange, {text});
        return false;
    }
    if (!IsCalendarDate(parts[0], parts[1], year)) {
        why = Say(TText::ShelfNotDate, {text});
        return false;
    }
    // The calendar check has made the day at least 1, so the third byte marks this value as a
    // date.
    value = TShelfLife{static_cast<unsigned char>(year - 2000), static_cast<unsigned char>(parts[1]),
                       static_cast<unsigned char>(parts[0])};
    return true;
}

std::string ShelfLifeText(const TShelfLife& value) {
    if (!ShelfLifeIsDate(value)) return std::to_string(ShelfLifeNumber(value));
    return TwoDigits(value[2]) + "." + TwoDigits(value[1]) + "." + std::to_string(2000 + value[0]);
}

bool ShelfLifeOfComponentText(const std::string& text, TShelfLife& value) {
    std::vector<int> parts;
    if (!DottedNumbers(text, 3, 3, parts)) return false;
    for (int part : parts)
        if (part > 255) return false;
    if (parts[0] == 0) return false;  // the component gives a day of 0 as a number
    // The last part is the year byte itself, not a year: "05.03.125" gives {125, 3, 5}, which
    // ShelfLifeText writes as 05.03.2125.
    value = TShelfLife{static_cast<unsigned char>(parts[2]), static_cast<unsigned char>(parts[1]),
                       static_cast<unsigned char>(parts[0])};
    return true;
}

// Works through runs of one character: for {25, 3, 7} the pattern "M/d/yyyy" gives "3/7/2025" and
// "dd.MM.yy" gives "07.03.2025".
std::string DateTextForPattern(const std::string& pattern, const TShelfLife& value) {
    std::string out;
    size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        if (c == '\'') {
            const size_t close = pattern.find('\'', i + 1);
            // A quote that is never closed takes the rest of the pattern as literal text.
            out += pattern.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
            i = close == std::string::npos ? pattern.size() : close + 1;
            continue;
        }
        if (c == 'd')
            out += run >= 2 ? TwoDigits(value[2]) : std::to_string(value[2]);
        else if (c == 'M')
            out += run >= 2 ? TwoDigits(value[1]) : std::to_string(value[1]);
        else if (c == 'y')
            out += std::to_string(2000 + value[0]);
        else
            out.append(run, c);
        i += run;
    }
    return out;
}
