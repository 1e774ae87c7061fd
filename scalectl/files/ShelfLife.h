// The shelf-life value of a goods entry: three bytes on the scale, either a date (year − 2000,
// month, day) or a number (low byte, high byte, 0). In a goods file it is written as the number
// or as the date dd.mm.yyyy; the component reads it as an integer or as the text dd.mm.yy and
// takes a date as text in the order of the user's short date format.
//
// Pure code: no system calls.
#pragma once
#include <array>
#include <string>

using TShelfLife = std::array<unsigned char, 3>;

inline bool ShelfLifeIsDate(const TShelfLife& value) { return value[2] != 0; }
inline unsigned ShelfLifeNumber(const TShelfLife& value) { return value[0] + 256u * value[1]; }
TShelfLife ShelfLifeOfNumber(unsigned number);  // 0..65535

// A goods file's text: empty (0), a whole number 0..65535, or a real date d.m.yyyy with a year
// 2000..2255 (d.m.yy stands for 20yy). False with the reason otherwise.
bool ParseShelfLifeText(const std::string& text, TShelfLife& value, std::string& why);
// The goods file's text: the number, or the date as dd.mm.yyyy.
std::string ShelfLifeText(const TShelfLife& value);

// What the component reads as text: "dd.mm.yy", each part one to three digits (a year byte of
// 100 or more gives three). False when the text is no such thing.
bool ShelfLifeOfComponentText(const std::string& text, TShelfLife& value);

// The date as text in the order of a short date pattern such as "dd.MM.yyyy" or "M/d/yyyy": d
// and M give the number, dd and MM two digits, any run of y the four-digit year; other characters
// are copied, and text in single quotes is copied without the quotes.
std::string DateTextForPattern(const std::string& pattern, const TShelfLife& value);

// Whether day.month.year (a full year) is a date of the calendar.
bool IsCalendarDate(int day, int month, int year);
