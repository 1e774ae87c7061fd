// The forms in which files reach the tool from a shop's computer: UTF-8 (with or without a
// byte-order mark, as Excel's "CSV UTF-8" and most editors save it), code page 1251 (what Russian
// Excel's plain "CSV" and "Text (tab-delimited)" and Notepad's "ANSI" save), code page 866
// (Excel's "CSV (MS-DOS)", DOS tools) or UTF-16 (Excel's "Unicode Text", with its mark; other
// tools leave the mark out); fields separated by ',', by ';' (the list separator of the Russian
// locale) or by tabs. The decoded text is UTF-8 with the file's own line breaks, so every
// line number stays that of the file.
//
// A file is read in one encoding. A line that is not valid in it (a code page 1251 row pasted
// into a UTF-8 file, a UTF-8 row in a code page 1251 file, a stray byte) is a fault named by its
// line: read either way such a file would reach the scale garbled, so the readers refuse it.
//
// Pure code: no system calls, nothing thrown; safe on any input (it is fuzzed).
#pragma once
#include <string>
#include <vector>
#include "CsvRecords.h"

enum class TTextEncoding { Auto, Utf8, Cp1251, Cp866, Utf16Le, Utf16Be };

// "utf-8", "utf8", "cp1251", "windows-1251", "1251", "cp866", "ibm866", "866", "utf-16le",
// "utf-16be" (any case, the dash may be left out); false for anything else.
bool ParseEncodingName(const std::string& name, TTextEncoding& encoding);
// The name --encoding takes: "UTF-8", "cp1251", "cp866", "UTF-16LE", "UTF-16BE" ("auto" for Auto).
const char* EncodingName(TTextEncoding encoding);
// The encoding as the user reads it, in the tool's language ("code page 1251").
std::string EncodingText(TTextEncoding encoding);

// A line of the file that is not in the encoding the file is read in.
struct TTextFault {
    int Line = 0;
    size_t Offset = 0;    // of its first strange character in TReadText::Text
    std::string Message;  // what the bytes are, and what to do
};

struct TReadText {
    std::string Text;  // UTF-8; a faulty line as well as it can be read, to be shown
    TTextEncoding Encoding = TTextEncoding::Utf8;
    std::vector<TTextFault> Faults;  // in file order
};

// The text of a file in one encoding, chosen so:
// - a UTF-16 byte-order mark (FF FE or FE FF) reads UTF-16, whatever `encoding` says;
// - a UTF-8 mark reads UTF-8, unless code page 1251 or 866 is forced (then it is three
//   characters of the text, as asked); the mark is dropped;
// - a forced encoding reads that; code page 1251 or 866 forced has no faults: every byte is a
//   character there;
// - Auto takes UTF-16 without a mark when Utf16WithoutMark says so; else it weighs the lines
//   against each other: the characters above 0x7F of the lines that are valid UTF-8, the bytes
//   above 0x7F of the lines that are not; the file is UTF-8 unless the second weigh more (a file
//   of ASCII only is UTF-8). Those bytes are then code page 1251 or 866 as GuessCyrillicCodePage
//   finds them; when it cannot tell, the file is read as the likelier one with a fault on the
//   first line of such bytes that shows both readings and names the --encoding to give.
// Every line not valid in the chosen encoding is a fault: in UTF-8 a line with a byte that is no
// UTF-8 (kept as UTF-8 where it is, else as code page 1251); in code page 1251 or 866 taken by
// Auto a line that is valid UTF-8 (kept as UTF-8); in UTF-16 a broken surrogate or a lone last
// byte.
TReadText ReadText(const std::string& bytes, TTextEncoding encoding);

// UTF-16 without a byte-order mark: Utf16Le when zero bytes stand in the odd places of at least
// an eighth of the two-byte units and in the even places of at most an eighth as many (Utf16Be
// the other way round); else Auto. A text of an 8-bit encoding holds no zero byte, and every CSV
// file has ASCII characters (separators, digits, line breaks), whose high half in UTF-16 is zero.
TTextEncoding Utf16WithoutMark(const std::string& bytes);

// Code page 1251 to UTF-8, every byte one character (0x98, which the code page leaves undefined,
// becomes U+0098 as Windows makes it).
std::string Cp1251ToUtf8(const std::string& bytes);
// The code point of one code page 1251 byte.
char32_t Cp1251Char(unsigned char byte);
// The same for code page 866 (the OEM code page of a Russian Windows; every byte defined).
std::string Cp866ToUtf8(const std::string& bytes);
char32_t Cp866Char(unsigned char byte);

// The field separator of a CSV text, from its first record: ';' when that holds a ';' outside
// quotes and no ',', ',' when it holds a ',' and no ';', a tab when it holds a tab and neither,
// else ','. False, with the problem on line 1, when it holds both ',' and ';'.
bool DetectSeparator(const std::string& text, char& separator, TCsvProblem& problem);
// The separator in the tool's language: "';'", "tabs".
std::string SeparatorText(char separator);

// A header name as it compares: blanks at the ends dropped, Latin and Cyrillic letters in lower
// case ("Номер", "НОМЕР" and "номер" are one name).
std::string FoldedName(const std::string& utf8);
