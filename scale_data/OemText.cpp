#include "OemText.h"
#include <algorithm>
#include <cstring>

namespace {

constexpr int WorkSize = 49;  // one 48-byte line and its terminating zero
constexpr int MaxTextWidth = 48;

}  // namespace

std::string OemFieldToText(const char* field, int width, TCodePageStep oemToAnsi) {
    const int n = std::min(width, MaxTextWidth);
    char work[WorkSize] = {};
    for (int i = 0; i < n && field[i] != 0; ++i)
        work[i] = field[i];
    oemToAnsi(work);
    work[MaxTextWidth] = 0;  // the conversion is one to one, but a stray byte must not run on
    return std::string(work, strnlen(work, std::max(n, 0)));
}

void TextToOemField(const std::string& text, char* field, int width, TCodePageStep ansiToOem) {
    if (width <= 0) return;
    std::memset(field, 0, width);
    const int n = std::min(width, MaxTextWidth);
    char work[WorkSize] = {};
    // A zero character ends the text here, as it would in the field.
    const size_t kept = std::min(text.size(), size_t(n));
    std::memcpy(work, text.data(), kept);
    ansiToOem(work);
    work[MaxTextWidth] = 0;
    for (int i = 0; i < n && work[i] != 0; ++i)
        field[i] = work[i];
}

#ifdef _WIN32
#include <windows.h>

// OemToCharA / CharToOemA convert in place when source and target are the same buffer.
void SystemOemToAnsi(char* text) { OemToCharA(text, text); }
void SystemAnsiToOem(char* text) { CharToOemA(text, text); }

std::string OemFieldToText(const char* field, int width) { return OemFieldToText(field, width, SystemOemToAnsi); }

void TextToOemField(const std::string& text, char* field, int width) {
    TextToOemField(text, field, width, SystemAnsiToOem);
}
#endif
