/*
 * Brings the bytes of a text file to UTF-8 and answers two questions about CSV in it: which
 * separator it uses and whether two header names are the same. DecodeText comes first, since
 * DetectSeparator and FoldedName expect its UTF-8 result. DetectSeparator may still go byte by
 * byte, because no byte of a multi-byte UTF-8 character equals a quote, comma, semicolon or line
 * break. The functions share no state beyond the constant code page table.
 */
#include "CsvDialect.h"
#include "ScaleText.h"
#include "Texts.h"

namespace {

// Code page 1251, bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order.
constexpr char32_t Cp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

// Changes ASCII letters alone and ignores the locale, so bytes of multi-byte or broken text pass
// through unchanged.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

char32_t LowerChar(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c - 'A' + 'a';
    if (c >= 0x0410 && c <= 0x042F)  // А..Я
        return c + 0x20;
    // This block lies 0x50 below its small letters, not 0x20 as above: Ё is U+0401 and ё is
    // U+0451.
    if (c >= 0x0400 && c <= 0x040F)  // Ѐ..Џ, Ё among them
        return c + 0x50;
    return c;
}

}  // namespace

// The name "auto" is not accepted, although EncodingName can return it. On false, encoding keeps
// its old value.
bool ParseEncodingName(const std::string& name, TTextEncoding& encoding) {
    const std::string n = Lower(name);
    if (n == "utf-8" || n == "utf8") {
        encoding = TTextEncoding::Utf8;
        return true;
    }
    if (n == "cp1251" || n == "windows-1251" || n == "1251") {
        encoding = TTextEncoding::Cp1251;
        return true;
    }
    return false;
}

const char* EncodingName(TTextEncoding encoding) {
    switch (encoding) {
    case TTextEncoding::Auto: return "auto";
    case TTextEncoding::Utf8: return "UTF-8";
    case TTextEncoding::Cp1251: return "cp1251";
    }
    return "auto";  // unreachable: every encoding returns above
}

char32_t Cp1251Char(unsigned char byte) {
    if (byte < 0x80) return byte;
    // The letters run in one unbroken block: 0xE0 gives 0x0410 + 0x20 = U+0430, the small а.
    if (byte >= 0xC0) return 0x0410 + (byte - 0xC0);
    return Cp1251High[byte - 0x80];
}

std::string Cp1251ToUtf8(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char b : bytes)
        AppendUtf8(out, Cp1251Char(static_cast<unsigned char>(b)));
    return out;
}

std::string DecodeText(const std::string& bytes, TTextEncoding encoding, TTextEncoding& used) {
    const bool mark = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    const std::string body = mark && encoding != TTextEncoding::Cp1251 ? bytes.substr(3) : bytes;
    used = encoding;
    if (encoding == TTextEncoding::Auto) {
        std::u32string unused;
        // Text in plain ASCII counts as UTF-8, which changes nothing, as both encodings read it
        // alike. One invalid sequence anywhere turns a file without the mark into code page 1251.
        used = mark || DecodeUtf8(body, unused) ? TTextEncoding::Utf8 : TTextEncoding::Cp1251;
    }
    return used == TTextEncoding::Cp1251 ? Cp1251ToUtf8(body) : body;
}

bool DetectSeparator(const std::string& text, char& separator, TCsvProblem& problem) {
    bool comma = false, semicolon = false, quoted = false;
    size_t i = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    int line = 1;
    // The first record ends at the first line break outside quotes that follows something.
    bool begun = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"')
            quoted = !quoted;  // a doubled quote turns it off and on again
        else if (quoted)
            continue;
        else if (c == '\r' || c == '\n') {
            if (begun) break;
            if (c == '\n' || i + 1 >= text.size() || text[i + 1] != '\n') ++line;
            continue;
        } else if (c == ',')
            comma = true;
        else if (c == ';')
            semicolon = true;
        // Quotes and separators count as content too, so a line holding just "," is already the
        // first record.
        begun = true;
    }
    if (comma && semicolon) {
        problem = TCsvProblem{line, std::string(), Say(TText::CsvBothSeparators)};
        return false;
    }
    separator = semicolon ? ';' : ',';
    return true;
}

std::string FoldedName(const std::string& utf8) {
    const size_t first = utf8.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    const std::string trimmed = utf8.substr(first, utf8.find_last_not_of(" \t") - first + 1);
    std::u32string chars;
    // A name that is not valid UTF-8 is still trimmed and folded in its ASCII letters, so it can
    // be compared instead of failing.
    if (!DecodeUtf8(trimmed, chars)) return Lower(trimmed);
    std::string out;
    for (char32_t c : chars)
        AppendUtf8(out, LowerChar(c));
    return out;
}
