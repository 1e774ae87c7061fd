/*
 * Converts byte records to hex text and back, high digit first, so that 0x3F is "3F" and ParseHex
 * takes ToHex's output unchanged.
 */
#include "Hex.h"

namespace NVirtualScale {

namespace {

// Returns -1 for a character that is not a hex digit, which ParseHex must test before combining
// digits.
int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string ToHex(const TBytes& bytes) {
    static const char Digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        text.push_back(Digits[b >> 4]);
        text.push_back(Digits[b & 0x0F]);
    }
    return text;
}

bool ParseHex(const std::string& text, TBytes& out) {
    if (text.size() % 2 != 0) return false;
    TBytes bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = DigitValue(text[i]);
        const int low = DigitValue(text[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    // The result is built aside and swapped in only after the last digit has passed, so a failure
    // halfway leaves `out` as it was.
    out.swap(bytes);
    return true;
}

}  // namespace NVirtualScale
