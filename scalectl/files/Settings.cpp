/*
 * Turns name=value items into checked speed keys and label changes in two stages. The first splits
 * arguments or file text into assignments and keeps where each came from; the second checks names
 * and values and builds its messages from that origin. File bytes are decoded first and go on to
 * the text splitter when no line was faulty. Speed keys stop at the first bad item, while label
 * settings go through all items and collect the problems. The label checks look names up in one
 * static table, and the changes they return point into it.
 */
#include "Settings.h"
#include <set>
#include "ScaleText.h"
#include "Texts.h"

namespace {

bool Whole(const std::string& text, unsigned long max, unsigned long& value) {
    // Nine digits at most keep std::stoul within a 32-bit unsigned long. Leading zeros count
    // towards the nine.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    value = std::stoul(text);
    return value <= max;
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The Latin letter of a label format that a Russian keyboard gives as a Cyrillic one ("В60"),
// with the format it then means; false when the text is not such a format.
bool CyrillicFormatLetter(const std::string& text, std::string& letter, std::string& canonical) {
    struct TLookalike {
        const char* Cyrillic;
        char Latin;
    };
    static const TLookalike lookalikes[] = {{"А", 'A'}, {"В", 'B'}, {"С", 'C'}, {"а", 'A'}, {"в", 'B'}, {"с", 'C'}};
    for (const TLookalike& l : lookalikes) {
        const std::string cyrillic = l.Cyrillic;
        // The Cyrillic letter takes more than one byte in UTF-8, so it is compared and cut off as
        // a string: "В60" leaves "60", which becomes "B60" and is then checked as a format.
        if (text.compare(0, cyrillic.size(), cyrillic) != 0) continue;
        if (!CanonicalLabelFormat(l.Latin + text.substr(cyrillic.size()), canonical) || canonical.empty()) return false;
        letter = cyrillic;
        return true;
    }
    return false;
}

}  // namespace

bool AssignmentsOfFileBytes(const std::string& bytes, TTextEncoding encoding, const std::string& fileName,
                            std::vector<TAssignment>& out, std::string& why, TTextEncoding& used) {
    const TReadText read = ReadText(bytes, encoding);
    // Set before the faults are looked at, so the caller learns the encoding even when the file is
    // refused.
    used = read.Encoding;
    // `why` doubles as the failure flag here, so it has to be empty on entry; text left from an
    // earlier call would make a sound file fail.
    for (const TTextFault& fault : read.Faults)
        why += (why.empty() ? "" : "\n") + Say(TText::SettingOrigin, {std::to_string(fault.Line), fileName}) + ": " +
               fault.Message;
    if (!why.empty()) return false;
    return AssignmentsOfFile(read.Text, fileName, out, why);
}

bool AssignmentsOfArguments(const std::vector<std::string>& args, std::vector<TAssignment>& out, std::string& why) {
    for (size_t i = 0; i < args.size(); ++i) {
        const size_t eq = args[i].find('=');
        if (eq == std::string::npos) {
            why = Say(TText::SettingNotAssignment, {"'" + args[i] + "'"});
            return false;
        }
        // The split is at the first '=', so "advert1=a=b" gives the value "a=b". An empty name
        // passes here and is refused by the parsers.
        out.push_back({args[i].substr(0, eq), args[i].substr(eq + 1), "'" + args[i] + "'"});
    }
    return true;
}

bool AssignmentsOfFile(const std::string& text, const std::string& fileName, std::vector<TAssignment>& out,
                       std::string& why) {
    size_t from = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    int line = 0;
    while (from < text.size()) {
        ++line;
        size_t end = text.find('\n', from);
        std::string item = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
        // A line feed at the very end leaves nothing to read, so it does not count as one more
        // line.
        from = end == std::string::npos ? text.size() : end + 1;
        if (!item.empty() && item.back() == '\r') item.pop_back();
        if (Trimmed(item).empty() || Trimmed(item)[0] == '#') continue;
        const std::string origin = Say(TText::SettingOrigin, {std::to_string(line), fileName});
        const size_t eq = item.find('=');
        if (eq == std::string::npos) {
            why = Say(TText::SettingNotAssignment, {origin});
            return false;
        }
        // The value keeps its spaces because they are part of a text setting; the checks for
        // numbers and formats trim it themselves.
        out.push_back({Trimmed(item.substr(0, eq)), item.substr(eq + 1), origin});
    }
    return true;
}

bool ParseKeyAssignments(const std::vector<TAssignment>& items, std::map<int, unsigned>& keys, std::string& why) {
    for (const TAssignment& item : items) {
        unsigned long key = 0, goods = 0;
        // Whole tests just the upper limit, so key 0 is refused separately. Goods number 0 below
        // is allowed.
        if (!Whole(Trimmed(item.Name), KeyCount, key) || key == 0) {
            why = Say(TText::KeyRange, {item.Origin, std::to_string(KeyCount)});
            return false;
        }
        if (!Whole(Trimmed(item.Value), 65535, goods)) {
            why = Say(TText::KeyGoodsRange, {item.Origin});
            return false;
        }
        // Keys are compared as numbers, so "1" and "01" are the same key. On a failure `keys`
        // still holds the items accepted before it.
        if (!keys.emplace(static_cast<int>(key), static_cast<unsigned>(goods)).second) {
            why = Say(TText::KeyTwice, {item.Origin, std::to_string(key)});
            return false;
        }
    }
    return true;
}

const std::vector<TLabelSetting>& LabelSettings() {
    using K = TLabelValueKind;
    // Static, because TLabelChange keeps pointers to these entries. The last number is the text
    // width in characters and stays 0 for the other kinds.
    static const std::vector<TLabelSetting> settings = {
        {"format", L"ФорматЭтикетки", K::Format, 0},
        {"department", L"НомерОтдела", K::Byte, 0},
        {"piece_department", L"НомерОтделаШтучного", K::Byte, 0},
        {"barcode_type", L"ТипШтриховогоКода", K::Byte, 0},
        {"print_date", L"ПечататьДату", K::Byte, 0},
        {"print_price", L"ПечататьЦену", K::Byte, 0},
        {"print_mark", L"ПечататьЗнакСертификации", K::Byte, 0},
        {"mark_text", L"ТекстПодЗнаком", K::Text, 4},
        {"advert1", L"Рекламная1", K::Text, 24},
        {"advert2", L"Рекламная2", K::Text, 24},
        {"empty_name1", L"НаименованиеПустогоТовара1", K::Text, 24},
        {"empty_name2", L"НаименованиеПустогоТовара2", K::Text, 24},
    };
    return settings;
}

const TLabelSetting* FindLabelSetting(const std::string& key) {
    for (const TLabelSetting& setting : LabelSettings())
        if (key == setting.Key) return &setting;
    return nullptr;
}

bool CanonicalLabelFormat(const std::string& text, std::string& canonical) {
    if (text.empty()) {
        // The empty format (both bytes 0): what a scale holds before any format was set.
        canonical.clear();
        return true;
    }
    // Two characters, or three when the last is '0': "B5" and "B50" pass, "B55" does not.
    // `canonical` is left alone on a refusal.
    if (text.size() < 2 || text.size() > 3 || (text.size() == 3 && text[2] != '0')) return false;
    const char letter = text[0], digit = text[1];
    bool ok = false;
    if (letter == 'A')
        ok = digit >= '4' && digit <= '9';
    else if (letter == 'B' || letter == 'C')
        ok = digit >= '3' && digit <= '9';
    else if (letter == 'D')
        ok = digit == '0' && text.size() == 2;
    if (!ok) return false;
    // D0 already ends in its zero, so nothing is added to it.
    canonical = std::string(1, letter) + digit + (letter == 'D' ? "" : "0");
    return true;
}

// Expects the canonical form: "B60" gives 2 * (6 - 3) = 6 lines and "A60" gives 2 * (6 - 4) = 4,
// while the short "B6" gives 0. The highest result is 12, for B90 and C90.
int InfoLinesOfFormat(const std::string& format) {
    // Two lines for every ten of the number above 40 (A) or above 30 (B, C); D has none.
    if (format.size() != 3 || format[2] != '0' || format[1] < '3' || format[1] > '9') return 0;
    const int tens = format[1] - '0';
    if (format[0] == 'A') return tens > 4 ? 2 * (tens - 4) : 0;
    if (format[0] == 'B' || format[0] == 'C') return 2 * (tens - 3);
    return 0;
}

bool ParseLabelAssignments(const std::vector<TAssignment>& items, std::vector<TLabelChange>& changes,
                           std::string& why) {
    // Every bad setting is named, one per line of `why`, as the goods file's check names every row.
    std::set<std::string> given;
    std::vector<std::string> problems;
    for (const TAssignment& item : items) {
        const std::string name = Trimmed(item.Name);
        const TLabelSetting* setting = FindLabelSetting(name);
        if (!setting) {
            problems.push_back(Say(TText::SettingUnknown, {item.Origin, name}));
            continue;
        }
        // The name is recorded before its value is checked, so a second use is reported as a
        // repeat even when the first value was bad.
        if (!given.insert(name).second) {
            problems.push_back(Say(TText::SettingTwice, {item.Origin, name}));
            continue;
        }
        // Starts with the value as written. A format or a number is replaced below by its normal
        // form ("007" becomes "7"); a text goes on with its spaces.
        TLabelChange change{setting, item.Value};
        unsigned long n = 0;
        switch (setting->Kind) {
        case TLabelValueKind::Format:
            if (!CanonicalLabelFormat(Trimmed(item.Value), change.Value)) {
                std::string letter, meant, hint;
                if (CyrillicFormatLetter(Trimmed(item.Value), letter, meant))
                    hint = Say(TText::SettingFormatCyrillic, {letter, meant});
                problems.push_back(Say(TText::SettingBadFormat, {item.Origin, item.Value}) + hint);
                continue;
            }
            break;
        case TLabelValueKind::Byte:
            if (!Whole(Trimmed(item.Value), 255, n)) {
                problems.push_back(Say(TText::SettingByteRange, {item.Origin, name}));
                continue;
            }
            change.Value = std::to_string(n);
            break;
        case TLabelValueKind::Text: {
            const std::string problem = ScaleTextProblem(item.Value, setting->Width);
            if (!problem.empty()) {
                problems.push_back(Say(TText::SettingTextProblem, {item.Origin, name, problem}));
                continue;
            }
            break;
        }
        }
        changes.push_back(change);
    }
    // `changes` may hold the good items even when the result is false, so the result has to be
    // tested before they are used.
    for (const std::string& problem : problems)
        why += (why.empty() ? "" : "\n") + problem;
    return problems.empty();
}
