#include "Texts.h"
#include <cstdio>
#include "TextTable.h"

namespace {

TLanguage Spoken = TLanguage::English;

const char* Pattern(TText text, TLanguage language) {
    for (size_t i = 0; i < TextTableSize; ++i)
        if (TextTable[i].Id == text)
            return language == TLanguage::Russian ? TextTable[i].Russian : TextTable[i].English;
    return "";
}

std::string Filled(const std::string& pattern, const std::vector<std::string>& args) {
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const size_t n = size_t(pattern[i + 1] - '1');
            if (n < args.size()) out += args[n];
            ++i;
            continue;
        }
        out += pattern[i];
    }
    return out;
}

// The form-th of the '|'-separated forms; the last one when there are fewer.
std::string Form(const std::string& pattern, size_t form) {
    size_t from = 0;
    for (size_t i = 0; i < form; ++i) {
        const size_t bar = pattern.find('|', from);
        if (bar == std::string::npos) break;
        from = bar + 1;
    }
    const size_t end = pattern.find('|', from);
    return pattern.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

}  // namespace

void SetLanguage(TLanguage language) { Spoken = language; }

TLanguage CurrentLanguage() { return Spoken; }

std::string TextPattern(TText text, TLanguage language) { return Pattern(text, language); }

size_t PluralForm(TLanguage language, unsigned count) {
    if (language == TLanguage::English) return count == 1 ? 0 : 1;
    const unsigned tens = count % 100, units = count % 10;
    if (units == 1 && tens != 11) return 0;
    if (units >= 2 && units <= 4 && (tens < 12 || tens > 14)) return 1;
    return 2;
}

std::string Say(TText text, const std::vector<std::string>& args) { return Filled(Pattern(text, Spoken), args); }

std::string SayCount(TText text, unsigned count, const std::vector<std::string>& args) {
    std::vector<std::string> all{std::to_string(count)};
    all.insert(all.end(), args.begin(), args.end());
    return Filled(Form(Pattern(text, Spoken), PluralForm(Spoken, count)), all);
}

size_t DisplayWidth(const std::string& utf8) {
    size_t width = 0;
    for (char c : utf8)
        width += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return width;
}

std::string Entries(unsigned count) { return SayCount(TText::CountEntries, count); }

std::string GoodsEntries(unsigned count) { return SayCount(TText::CountGoods, count); }

std::string Keys(unsigned count) { return SayCount(TText::CountKeys, count); }

std::string Duration(double seconds) {
    if (seconds < 0) seconds = 0;
    char text[32];
    if (seconds < 0.9995) {
        std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(seconds * 1000 + 0.5));
        return Say(TText::Milliseconds, {text});
    }
    return Say(TText::Seconds, {DecimalText(seconds, 1)});
}

std::string DecimalText(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string out = text;
    if (Spoken == TLanguage::Russian)
        for (char& c : out)
            if (c == '.') c = ',';
    return out;
}

std::string SentText(unsigned count, const std::string& where, double seconds) {
    return Say(TText::SentSummary, {GoodsEntries(count), where, Duration(seconds)});
}

std::string ReceivedText(unsigned count, const std::string& where, double seconds) {
    return Say(TText::ReceivedSummary, {GoodsEntries(count), where, Duration(seconds)});
}

std::string KeysWrittenText(unsigned changed, unsigned given) {
    if (changed == 0) return Say(given == 1 ? TText::KeysNoneChangedOne : TText::KeysNoneChangedMany);
    if (given == changed) return Say(TText::KeysChanged, {Keys(changed)});
    return Say(TText::KeysChangedOfGiven, {Keys(changed), std::to_string(given)});
}

std::string InfoLinesNotSentText(unsigned entriesWithLines) {
    return Say(TText::InfoLinesNotSent, {GoodsEntries(entriesWithLines)});
}

std::string BadSettingsText(const std::vector<std::string>& problems) {
    std::string text;
    for (const std::string& problem : problems)
        text += problem + "\n";
    return text + Say(TText::BadSettingsTail, {SayCount(TText::CountBadSettings, unsigned(problems.size()))});
}
