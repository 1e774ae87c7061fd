#include "CsvDialect.h"
#include <cstdio>
#include "CodePageGuess.h"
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

// Code page 866, bytes 0xB0..0xDF (box drawing) and 0xF0..0xFF; 0x80..0xAF are U+0410..U+043F
// and 0xE0..0xEF U+0440..U+044F.
constexpr char32_t Cp866Box[48] = {
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
};
constexpr char32_t Cp866Top[16] = {
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,  // F8
};

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

char32_t LowerChar(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c - 'A' + 'a';
    if (c >= 0x0410 && c <= 0x042F)  // А..Я
        return c + 0x20;
    if (c >= 0x0400 && c <= 0x040F)  // Ѐ..Џ, Ё among them
        return c + 0x50;
    return c;
}

}  // namespace

bool ParseEncodingName(const std::string& name, TTextEncoding& encoding) {
    static const struct {
        const char* Name;
        TTextEncoding Encoding;
    } names[] = {
        {"utf-8", TTextEncoding::Utf8},        {"utf8", TTextEncoding::Utf8},
        {"cp1251", TTextEncoding::Cp1251},     {"windows-1251", TTextEncoding::Cp1251},
        {"1251", TTextEncoding::Cp1251},       {"cp866", TTextEncoding::Cp866},
        {"ibm866", TTextEncoding::Cp866},      {"866", TTextEncoding::Cp866},
        {"utf-16le", TTextEncoding::Utf16Le},  {"utf16le", TTextEncoding::Utf16Le},
        {"utf-16be", TTextEncoding::Utf16Be},  {"utf16be", TTextEncoding::Utf16Be},
    };
    const std::string n = Lower(name);
    for (const auto& known : names)
        if (n == known.Name) {
            encoding = known.Encoding;
            return true;
        }
    return false;
}

const char* EncodingName(TTextEncoding encoding) {
    switch (encoding) {
    case TTextEncoding::Auto: return "auto";
    case TTextEncoding::Utf8: return "UTF-8";
    case TTextEncoding::Cp1251: return "cp1251";
    case TTextEncoding::Cp866: return "cp866";
    case TTextEncoding::Utf16Le: return "UTF-16LE";
    case TTextEncoding::Utf16Be: return "UTF-16BE";
    }
    return "auto";  // unreachable: every encoding returns above
}

std::string EncodingText(TTextEncoding encoding) {
    switch (encoding) {
    case TTextEncoding::Cp1251: return Say(TText::EncodingCp1251);
    case TTextEncoding::Cp866: return Say(TText::EncodingCp866);
    case TTextEncoding::Utf16Le: return Say(TText::EncodingUtf16Le);
    case TTextEncoding::Utf16Be: return "UTF-16 BE";
    default: return EncodingName(encoding);
    }
}

char32_t Cp1251Char(unsigned char byte) {
    if (byte < 0x80) return byte;
    if (byte >= 0xC0) return 0x0410 + (byte - 0xC0);
    return Cp1251High[byte - 0x80];
}

char32_t Cp866Char(unsigned char byte) {
    if (byte < 0x80) return byte;
    if (byte < 0xB0) return 0x0410 + (byte - 0x80);
    if (byte < 0xE0) return Cp866Box[byte - 0xB0];
    if (byte < 0xF0) return 0x0440 + (byte - 0xE0);
    return Cp866Top[byte - 0xF0];
}

namespace {

std::string EightBitToUtf8(const std::string& bytes, char32_t (*decode)(unsigned char)) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char b : bytes)
        AppendUtf8(out, decode(static_cast<unsigned char>(b)));
    return out;
}

}  // namespace

std::string Cp1251ToUtf8(const std::string& bytes) { return EightBitToUtf8(bytes, Cp1251Char); }
std::string Cp866ToUtf8(const std::string& bytes) { return EightBitToUtf8(bytes, Cp866Char); }

TTextEncoding Utf16WithoutMark(const std::string& bytes) {
    size_t even = 0, odd = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == 0) ++(i % 2 ? odd : even);
    const size_t units = bytes.size() / 2;
    if (odd != 0 && odd * 8 >= units && even * 8 <= odd) return TTextEncoding::Utf16Le;
    if (even != 0 && even * 8 >= units && odd * 8 <= even) return TTextEncoding::Utf16Be;
    return TTextEncoding::Auto;
}

namespace {

// The bytes of one UTF-8 sequence that begins at `at`, when it is a valid one; 0 otherwise.
size_t Utf8SequenceAt(const std::string& text, size_t at) {
    const unsigned char b = static_cast<unsigned char>(text[at]);
    const size_t length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
    std::u32string unused;
    return length != 0 && at + length <= text.size() && DecodeUtf8(text.substr(at, length), unused) ? length : 0;
}

bool HasHighBytes(const std::string& line) {
    for (char c : line)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (char c : bytes) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (!out.empty()) out += ' ';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// At most 24 characters of a UTF-8 text, from its character `from` on.
std::string Excerpt(const std::string& utf8, size_t from) {
    std::u32string chars;
    if (!DecodeUtf8(utf8, chars)) return std::string();
    std::string out;
    for (size_t i = from; i < chars.size() && i < from + 24; ++i)
        AppendUtf8(out, chars[i] < 0x20 ? U'?' : chars[i]);
    return chars.size() > from + 24 ? out + "..." : out;
}

// A file's lines, each with its line break (CRLF, LF or a lone CR, as SplitCsv counts them).
template <typename TEach>
void ForEachLine(const std::string& bytes, size_t from, TEach each) {
    int line = 1;
    while (from < bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", from);
        size_t next = end == std::string::npos ? bytes.size() : end + 1;
        if (end != std::string::npos && bytes[end] == '\r' && next < bytes.size() && bytes[next] == '\n') ++next;
        if (end == std::string::npos) end = bytes.size();
        each(line++, bytes.substr(from, end - from), bytes.substr(end, next - end));
        from = next;
    }
}

// A line of a UTF-8 file that holds bytes that are no UTF-8: its valid sequences as UTF-8, the
// other bytes as code page 1251, which is what such a line most often is.
void AppendNotUtf8(TReadText& read, int line, const std::string& bytes, const std::string& why) {
    bool faulted = false;
    size_t chars = 0;
    for (size_t i = 0; i < bytes.size(); ++chars) {
        const size_t length = Utf8SequenceAt(bytes, i);
        if (length != 0) {
            read.Text.append(bytes, i, length);
            i += length;
            continue;
        }
        if (!faulted) {
            faulted = true;
            size_t end = i;
            while (end < bytes.size() && end < i + 4 && static_cast<unsigned char>(bytes[end]) >= 0x80 &&
                   (end == i || Utf8SequenceAt(bytes, end) == 0))
                ++end;
            const std::string strange = bytes.substr(i, end - i);
            read.Faults.push_back(
                {line, read.Text.size(),
                 Say(TText::TextFaultNotUtf8, {Hex(strange), std::to_string(chars + 1), why, Cp1251ToUtf8(strange)})});
        }
        AppendUtf8(read.Text, Cp1251Char(static_cast<unsigned char>(bytes[i])));
        ++i;
    }
}

// From `from` on: 2 past a byte-order mark, 0 for a file without one.
void ReadUtf16(const std::string& bytes, size_t from, bool bigEndian, TReadText& read) {
    read.Encoding = bigEndian ? TTextEncoding::Utf16Be : TTextEncoding::Utf16Le;
    int line = 1;
    size_t column = 0;  // characters before the current one on its line
    bool lastWasCr = false;
    auto unitAt = [&](size_t i) {
        const unsigned a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    auto fault = [&](const std::string& what) {
        read.Faults.push_back({line, read.Text.size(), Say(TText::TextFaultUtf16, {what, std::to_string(column + 1)})});
        AppendUtf8(read.Text, 0xFFFD);
        ++column;
    };
    size_t i = from;
    for (; i + 1 < bytes.size(); i += 2) {
        char32_t c = unitAt(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes.size() && unitAt(i + 2) >= 0xDC00 && unitAt(i + 2) <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unitAt(i + 2) - 0xDC00);
            i += 2;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            char unit[8];
            std::snprintf(unit, sizeof unit, "%04X", unsigned(c));
            fault(unit);
            lastWasCr = false;
            continue;
        }
        AppendUtf8(read.Text, c);
        if (c == '\n') {
            if (!lastWasCr) ++line;
            column = 0;
        } else if (c == '\r') {
            ++line;
            column = 0;
        } else {
            ++column;
        }
        lastWasCr = c == '\r';
    }
    if (i < bytes.size()) fault(Hex(bytes.substr(i)));
}

// The encoding of a file without a mark that is not forced: UTF-8 or code page 1251 by the weight
// of their lines, then 1251 or 866 by how Russian its letters read. `unclearLine` is the first
// line of bytes beyond ASCII when 1251 and 866 read about as Russian (0 otherwise).
TTextEncoding WeighEncoding(const std::string& bytes, size_t from, std::string& why, int& unclearLine) {
    // Weighed by characters, not by lines: a short line of code page 1251 may happen to be valid
    // UTF-8 too ("Сђ"), a long one hardly ever.
    unsigned utf8 = 0, other = 0;
    std::string eightBit;  // the lines that are not UTF-8
    int firstEightBit = 0;
    ForEachLine(bytes, from, [&](int number, const std::string& line, const std::string&) {
        std::u32string chars;
        if (DecodeUtf8(line, chars)) {
            for (char32_t c : chars)
                utf8 += c >= 0x80 ? 1 : 0;
            return;
        }
        for (char c : line)
            other += static_cast<unsigned char>(c) >= 0x80 ? 1 : 0;
        eightBit += line + "\n";
        if (firstEightBit == 0) firstEightBit = number;
    });
    why = Say(TText::EncodingByWeight, {std::to_string(utf8), std::to_string(other)});
    unclearLine = 0;
    if (other <= utf8) return TTextEncoding::Utf8;
    const TCodePageScore score = GuessCyrillicCodePage(eightBit);
    if (score.Guess == TCodePageGuess::Unclear) unclearLine = firstEightBit;
    if (score.Guess == TCodePageGuess::Cp866 || (score.Guess == TCodePageGuess::Unclear && score.Cp866 > score.Cp1251)) {
        why += Say(TText::EncodingByLetters);
        return TTextEncoding::Cp866;
    }
    return TTextEncoding::Cp1251;
}

// The fault of a file whose letters read as Russian in both code pages: both readings of the
// line, from its first byte beyond ASCII on, and the options that choose.
TTextFault UnclearCodePage(int number, const std::string& line, size_t offset) {
    size_t first = 0;
    while (first < line.size() && static_cast<unsigned char>(line[first]) < 0x80)
        ++first;
    return {number, offset + first,
            Say(TText::TextFaultCodePageUnclear,
                {Excerpt(Cp1251ToUtf8(line), first), Excerpt(Cp866ToUtf8(line), first)})};
}

}  // namespace

TReadText ReadText(const std::string& bytes, TTextEncoding encoding) {
    TReadText read;
    if (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0) {
        ReadUtf16(bytes, 2, bytes[0] == '\xFE', read);
        return read;
    }
    const bool eightBitAsked = encoding == TTextEncoding::Cp1251 || encoding == TTextEncoding::Cp866;
    const bool mark = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 && !eightBitAsked;
    // UTF-16 without a mark: asked for, or found by its zero bytes.
    TTextEncoding utf16 = TTextEncoding::Auto;
    if (encoding == TTextEncoding::Utf16Le || encoding == TTextEncoding::Utf16Be)
        utf16 = encoding;
    else if (encoding == TTextEncoding::Auto && !mark)
        utf16 = Utf16WithoutMark(bytes);
    if (utf16 != TTextEncoding::Auto) {
        ReadUtf16(bytes, 0, utf16 == TTextEncoding::Utf16Be, read);
        return read;
    }
    const size_t from = mark ? 3 : 0;
    std::string why;
    int unclearLine = 0;
    if (mark) {
        read.Encoding = TTextEncoding::Utf8;
        why = Say(TText::EncodingByMark);
    } else if (encoding == TTextEncoding::Utf8 || eightBitAsked) {
        read.Encoding = encoding;
        why = Say(TText::EncodingForced);
    } else {
        read.Encoding = WeighEncoding(bytes, from, why, unclearLine);
    }
    char32_t (*const decode)(unsigned char) = read.Encoding == TTextEncoding::Cp866 ? Cp866Char : Cp1251Char;
    ForEachLine(bytes, from, [&](int number, const std::string& line, const std::string& lineBreak) {
        std::u32string chars;
        const bool high = HasHighBytes(line);
        const bool utf8 = !high || DecodeUtf8(line, chars);
        if (read.Encoding == TTextEncoding::Utf8) {
            if (utf8)
                read.Text += line;
            else
                AppendNotUtf8(read, number, line, why);
        } else if (high && utf8 && !eightBitAsked) {
            // A UTF-8 line in a file of code page 1251 or 866: kept as it says, named.
            size_t first = 0;
            while (first < chars.size() && chars[first] < 0x80)
                ++first;
            // The characters before the first one above 0x7F are ASCII, a byte each.
            read.Faults.push_back({number, read.Text.size() + first,
                                   Say(TText::TextFaultUtf8InCp1251, {std::to_string(first + 1), Excerpt(line, first),
                                                                      why, EncodingText(read.Encoding)})});
            read.Text += line;
        } else {
            if (number == unclearLine) read.Faults.push_back(UnclearCodePage(number, line, read.Text.size()));
            read.Text += EightBitToUtf8(line, decode);
        }
        read.Text += lineBreak;
    });
    return read;
}

bool DetectSeparator(const std::string& text, char& separator, TCsvProblem& problem) {
    bool comma = false, semicolon = false, tab = false, quoted = false;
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
        else if (c == '\t')
            tab = true;
        begun = true;
    }
    if (comma && semicolon) {
        problem = TCsvProblem{line, std::string(), Say(TText::CsvBothSeparators)};
        return false;
    }
    separator = semicolon ? ';' : comma || !tab ? ',' : '\t';
    return true;
}

std::string SeparatorText(char separator) {
    return separator == '\t' ? Say(TText::SeparatorTab) : Say(TText::SeparatorChar, {std::string(1, separator)});
}

std::string FoldedName(const std::string& utf8) {
    const size_t first = utf8.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    const std::string trimmed = utf8.substr(first, utf8.find_last_not_of(" \t") - first + 1);
    std::u32string chars;
    if (!DecodeUtf8(trimmed, chars)) return Lower(trimmed);
    std::string out;
    for (char32_t c : chars)
        AppendUtf8(out, LowerChar(c));
    return out;
}
