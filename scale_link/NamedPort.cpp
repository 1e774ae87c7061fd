#include "NamedPort.h"
#include <cctype>

namespace {
bool SameLetters(const std::string& text, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i)
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}
}  // namespace

int32_t ComNumberOf(const std::string& name) {
    // At most five digits: no COM port of Windows is numbered higher, and no overflow.
    if (name.size() < 4 || name.size() > 8 || !SameLetters(name, "com") || name[3] == '0') return 0;
    int32_t number = 0;
    for (size_t i = 3; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

bool IsNetworkName(const std::string& name) { return SameLetters(name, "rfc2217://"); }
