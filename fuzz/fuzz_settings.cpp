// Fuzzes scalectl's settings files and items (speed keys, label settings): any bytes as a file
// of name=value lines (read in one encoding), or as command-line items. Items taken must be within range and given
// once each; a label format the tool takes must be one the component takes too, reading back as
// the tool says and allowing the information lines the tool counts.
//
// Input: byte 0 picks the part (0 key file, 1 label file, 2 a format text, 3 items as arguments
// one per line), the rest the text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>
#include "ScaleText.h"
#include "Settings.h"
#include "ValueConvert.h"

namespace {

// What the component makes of a format text that a script writes: false when it refuses it;
// otherwise the text it reads back and the information lines the format allows.
bool ComponentLabelFormat(const std::string& text, std::string& readBack, int& lines) {
    const auto format = ParseLabelFormat(text);
    if (!format) return false;
    readBack = FormatLabelFormat(*format);
    lines = InfoLineCountFor(*format).value_or(-1);
    return true;
}

// What the component reads back from a scale that holds the empty format (both bytes 0), which
// the tool sends without writing the property.
bool ComponentEmptyFormat(std::string& readBack, int& lines) {
    const TLabelFormat empty{};
    readBack = FormatLabelFormat(empty);
    // A number the table lacks leaves the count as it was: 0 in a component just started.
    lines = InfoLineCountFor(empty).value_or(0);
    return true;
}


#define CHECK(cond)                                                                               \
    do {                                                                                          \
        if (!(cond)) {                                                                            \
            std::fprintf(stderr, "fuzz_settings: check failed: %s (line %d)\n", #cond, __LINE__); \
            std::abort();                                                                         \
        }                                                                                         \
    } while (0)

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

void CheckFormat(const std::string& text) {
    std::string canonical;
    const int toolLines = InfoLinesOfFormat(text);
    CHECK(toolLines >= 0 && toolLines <= 12 && toolLines % 2 == 0);
    if (!CanonicalLabelFormat(text, canonical)) return;
    std::string readBack;
    int lines = -1;
    CHECK(canonical.empty() ? ComponentEmptyFormat(readBack, lines) : ComponentLabelFormat(text, readBack, lines));
    CHECK(readBack == canonical);
    CHECK(lines == InfoLinesOfFormat(canonical));
    std::string again;
    CHECK(CanonicalLabelFormat(canonical, again) && again == canonical);
}

void CheckItems(const std::vector<TAssignment>& items, bool keysNotLabel) {
    if (keysNotLabel) {
        std::map<int, unsigned> keys;
        std::string why;
        if (!ParseKeyAssignments(items, keys, why)) {
            CHECK(!why.empty());
            return;
        }
        CHECK(keys.size() == items.size());
        for (const auto& [key, goods] : keys)
            CHECK(key >= 1 && key <= KeyCount && goods <= 65535);
        return;
    }
    std::vector<TLabelChange> changes;
    std::string why;
    if (!ParseLabelAssignments(items, changes, why)) {
        CHECK(!why.empty());
        return;
    }
    CHECK(changes.size() == items.size());
    std::set<const TLabelSetting*> seen;
    for (const TLabelChange& change : changes) {
        CHECK(change.Setting != nullptr && seen.insert(change.Setting).second);
        switch (change.Setting->Kind) {
        case TLabelValueKind::Format: {
            std::string canonical;
            CHECK(CanonicalLabelFormat(change.Value, canonical) && canonical == change.Value);
            CheckFormat(change.Value);
            break;
        }
        case TLabelValueKind::Byte:
            CHECK(!change.Value.empty() && change.Value.size() <= 3);
            CHECK(std::to_string(std::stoul(change.Value)) == change.Value && std::stoul(change.Value) <= 255);
            break;
        case TLabelValueKind::Text: CHECK(ScaleTextProblem(change.Value, change.Setting->Width).empty()); break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const int part = data[0] % 4;
    if (part == 2) {
        CheckFormat(text);
        return 0;
    }
    std::vector<TAssignment> items;
    std::string why;
    bool ok;
    if (part == 3) {
        std::vector<std::string> args;
        size_t from = 0;
        while (from <= text.size()) {
            const size_t end = text.find('\n', from);
            args.push_back(text.substr(from, end == std::string::npos ? std::string::npos : end - from));
            if (end == std::string::npos) break;
            from = end + 1;
        }
        ok = AssignmentsOfArguments(args, items, why);
        if (ok) CHECK(items.size() == args.size());
    } else {
        // The file's bytes, read in one encoding: a line in another one is never taken.
        TTextEncoding used = TTextEncoding::Auto;
        ok = AssignmentsOfFileBytes(text, TTextEncoding::Auto, "settings.txt", items, why, used);
        CHECK(used != TTextEncoding::Auto);
        if (ok) CHECK(ReadText(text, TTextEncoding::Auto).Faults.empty());
        if (ok)
            for (const TAssignment& item : items) {
                CHECK(item.Name.find('=') == std::string::npos);
                CHECK(item.Name.empty() || (!IsBlank(item.Name.front()) && !IsBlank(item.Name.back())));
                CHECK(item.Value.find('\n') == std::string::npos);
                CHECK(item.Origin.compare(0, 5, "line ") == 0);
            }
    }
    if (!ok) {
        CHECK(!why.empty());
        return 0;
    }
    CheckItems(items, part == 0 || (part == 3 && data[0] % 8 >= 4));
    return 0;
}
