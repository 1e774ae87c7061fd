/*
 * Maps three kinds of input to a language choice: a Windows language id, a language word and the
 * raw command line. The argument search returns the word unchecked, and the word check is
 * separate, so a missing option and a bad value stay distinguishable.
 */
#include "Language.h"

namespace {

// Primary language ids of winnt.h, declared here so that the pure code needs no Windows header.
constexpr unsigned short PrimaryRussian = 0x19, PrimaryUkrainian = 0x22, PrimaryBelarusian = 0x23, PrimaryKazakh = 0x3F;

}  // namespace

TLanguage LanguageOfUi(unsigned short uiLanguageId) {
    // The low ten bits of a language id are the primary language, the rest the regional variant:
    // 0x0419 gives 0x19, Russian, whatever the region.
    const unsigned short primary = uiLanguageId & 0x3FF;
    const bool readsRussian = primary == PrimaryRussian || primary == PrimaryUkrainian ||
                              primary == PrimaryBelarusian || primary == PrimaryKazakh;
    return readsRussian ? TLanguage::Russian : TLanguage::English;
}

std::optional<TLanguage> LanguageNamed(const std::string& name) {
    std::string folded;
    // Folds A to Z only and independently of the locale; other bytes pass unchanged and then match
    // neither word.
    for (char c : name)
        folded += c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    if (folded == "ru") return TLanguage::Russian;
    if (folded == "en") return TLanguage::English;
    return std::nullopt;
}

// When the option is repeated the last one wins. "--lang=" gives an empty string, which differs
// from no value at all and is refused by LanguageNamed.
std::optional<std::string> LanguageArgument(const std::vector<std::string>& args) {
    std::optional<std::string> value;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--") break;
        // Taking the value also steps over it, so in "--lang --" the second word is the value and
        // does not end the options. A final "--lang" with nothing after it matches neither form
        // and is passed over.
        if (args[i] == "--lang" && i + 1 < args.size())
            value = args[++i];
        else if (args[i].compare(0, 7, "--lang=") == 0)
            value = args[i].substr(7);
    }
    return value;
}
