#include "ScaleText.h"
#include <cstdio>
#include <vector>
#include "Texts.h"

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
