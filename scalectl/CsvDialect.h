// The forms in which files reach the tool from a shop's computer: UTF-8 (with or without a
// byte-order mark, as Excel's "CSV UTF-8" and most editors save it) or code page 1251 (what
// Russian Excel's plain "CSV" and Notepad's "ANSI" save), fields separated by ',' or by ';' (the
// list separator of the Russian locale). The decoded text is UTF-8 with the file's own line
// breaks, so every line number stays that of the file.
//
// Pure code: no system calls, nothing thrown; safe on any input (it is fuzzed).
#pragma once
#include <string>
#include "CsvRecords.h"

enum class TTextEncoding { Auto, Utf8, Cp1251 };

// "utf-8", "utf8", "cp1251", "windows-1251", "1251" (any case); false for anything else.
bool ParseEncodingName(const std::string& name, TTextEncoding& encoding);
const char* EncodingName(TTextEncoding encoding);  // "UTF-8", "cp1251" ("auto" for Auto)

// The text of a file as UTF-8: a UTF-8 byte-order mark is dropped (unless code page 1251 is
// forced: then it is three characters of the text, as asked). Auto takes UTF-8 when the bytes
// are valid UTF-8 (always when they begin with the mark) and code page 1251 otherwise; `used`
// says which. Forced UTF-8 leaves bytes that are not UTF-8 as they are, so that the reader names
// the field that holds them.
std::string DecodeText(const std::string& bytes, TTextEncoding encoding, TTextEncoding& used);

// Code page 1251 to UTF-8, every byte one character (0x98, which the code page leaves undefined,
// becomes U+0098 as Windows makes it).
std::string Cp1251ToUtf8(const std::string& bytes);
// The code point of one code page 1251 byte.
char32_t Cp1251Char(unsigned char byte);

// The field separator of a CSV text, from its first record: ';' when that holds a ';' outside
// quotes and no ',', else ','. False, with the problem on line 1, when it holds both.
bool DetectSeparator(const std::string& text, char& separator, TCsvProblem& problem);

// A header name as it compares: blanks at the ends dropped, Latin and Cyrillic letters in lower
// case ("Номер", "НОМЕР" and "номер" are one name).
std::string FoldedName(const std::string& utf8);
