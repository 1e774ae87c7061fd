// The language scalectl speaks: chosen once at start, from --lang or else from the user's
// interface language. Pure code: the caller asks Windows and passes the answer in.
#pragma once
#include <optional>
#include <string>
#include <vector>

enum class TLanguage { English, Russian };

// The language of a Windows UI language id (GetUserDefaultUILanguage()): Russian for Russian,
// and for Ukrainian, Belarusian and Kazakh, whose shops run the Russian 1C:Enterprise 7.7 and
// whose technicians read Russian sooner than English; English for every other.
TLanguage LanguageOfUi(unsigned short uiLanguageId);

// "ru" or "en" (any case); nothing for another word.
std::optional<TLanguage> LanguageNamed(const std::string& name);

// The value of --lang on a command line ("--lang ru", "--lang=ru", options ending at "--"), as
// given: checked later by ParseCommandLine, so that a bad value is refused as a usage error.
std::optional<std::string> LanguageArgument(const std::vector<std::string>& args);
