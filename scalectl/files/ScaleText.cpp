#include "ScaleText.h"
#include <cstdio>
#include <vector>
#include "Texts.h"

bool DecodeUtf8(const std::string& text, std::u32string& out) {
    out.clear();
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t c = 0;
        if (b < 0x80) {
            c = b;
        } else if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            c = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            c = b & 0x07;
        } else {
            return false;
        }
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= text.size()) return false;
            const unsigned char t = static_cast<unsigned char>(text[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            c = (c << 6) | (t & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((extra == 2 && c < 0x800) || (extra == 3 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        out.push_back(c);
        i += 1 + extra;
    }
    return true;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool ScaleCanHold(char32_t c) {
    if (c >= 0x20 && c <= 0x7E) return true;
    if (c >= 0x0410 && c <= 0x044F)  // А..я
        return true;
    // The rest of code page 866's upper half that code page 1251 also has.
    switch (c) {
    case 0x0401:
    case 0x0451:  // Ё ё
    case 0x0404:
    case 0x0454:  // Є є
    case 0x0407:
    case 0x0457:  // Ї ї
    case 0x040E:
    case 0x045E:  // Ў ў
    case 0x00B0:  // °
    case 0x00B7:  // ·
    case 0x2116:  // №
    case 0x00A4:  // ¤
    case 0x00A0:  // no-break space
        return true;
    default: return false;
    }
}

std::string ScaleTextProblem(const std::string& utf8, size_t width) {
    std::u32string chars;
    if (!DecodeUtf8(utf8, chars)) return Say(TText::TextNotUtf8);
    // Every character the field cannot hold is named, with its place when there are several, so
    // that one look at the message finds them all (at most MaxNamed; a longer list helps nobody).
    constexpr size_t MaxNamed = 12;
    std::vector<std::string> named;
    std::vector<size_t> places;
    for (size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        if (ScaleCanHold(c)) continue;
        if (named.size() == MaxNamed) {
            named.push_back("...");
            break;
        }
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
        std::string message = code;
        if (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0)) {
            message += " '";
            AppendUtf8(message, c);
            message += "'";
        }
        named.push_back(message);
        places.push_back(i + 1);
    }
    if (named.size() == 1) return Say(TText::TextCannotHold, {named[0]});
    if (!named.empty()) {
        std::string list;
        for (size_t i = 0; i < named.size(); ++i)
            list += (i ? ", " : "") +
                    (i < places.size() ? Say(TText::CharacterAt, {named[i], std::to_string(places[i])}) : named[i]);
        return Say(TText::TextCannotHoldMany, {list});
    }
    if (chars.size() > width) return Say(TText::TextTooLong, {std::to_string(chars.size()), std::to_string(width)});
    return std::string();
}
