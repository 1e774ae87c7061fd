// Fuzzes scalectl's text checks (UTF-8 in, the scale's character set): the decoder against the
// well-formed byte sequences of the Unicode standard (its table 3-7), re-encoding, the set of
// characters both code pages hold, and the problem text for any input and width.
//
// Input: byte 0 the field width (0..63), the rest the text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "ScaleText.h"

namespace {

#define CHECK(cond)                                                                                 \
    do {                                                                                            \
        if (!(cond)) {                                                                              \
            std::fprintf(stderr, "fuzz_scale_text: check failed: %s (line %d)\n", #cond, __LINE__); \
            std::abort();                                                                           \
        }                                                                                           \
    } while (0)

// Well-formed UTF-8 by the standard's table of byte ranges, decoded.
bool ReferenceDecode(const std::string& text, std::u32string& out) {
    out.clear();
    size_t i = 0;
    auto at = [&](size_t k) { return k < text.size() ? unsigned(uint8_t(text[k])) : 0x100u; };
    auto in = [](unsigned b, unsigned lo, unsigned hi) { return b >= lo && b <= hi; };
    while (i < text.size()) {
        const unsigned b0 = at(i);
        if (b0 <= 0x7F) {
            out.push_back(b0);
            i += 1;
            continue;
        }
        unsigned lo = 0x80, hi = 0xBF;
        int length = 0;
        if (in(b0, 0xC2, 0xDF))
            length = 2;
        else if (b0 == 0xE0) {
            length = 3;
            lo = 0xA0;
        } else if (in(b0, 0xE1, 0xEC) || in(b0, 0xEE, 0xEF))
            length = 3;
        else if (b0 == 0xED) {
            length = 3;
            hi = 0x9F;
        } else if (b0 == 0xF0) {
            length = 4;
            lo = 0x90;
        } else if (in(b0, 0xF1, 0xF3))
            length = 4;
        else if (b0 == 0xF4) {
            length = 4;
            hi = 0x8F;
        } else
            return false;
        if (!in(at(i + 1), lo, hi)) return false;
        for (int k = 2; k < length; ++k)
            if (!in(at(i + k), 0x80, 0xBF)) return false;
        char32_t c = b0 & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
        for (int k = 1; k < length; ++k)
            c = (c << 6) | (at(i + k) & 0x3F);
        out.push_back(c);
        i += length;
    }
    return true;
}

// Printable characters that code pages 1251 and 866 both hold (listed from Python's codecs).
bool BothCodePagesHold(char32_t c) {
    if ((c >= 0x20 && c <= 0x7E) || (c >= 0x410 && c <= 0x44F)) return true;
    static const char32_t Others[] = {0xA0,  0xA4,  0xB0,  0xB7,  0x401, 0x404, 0x407,
                                      0x40E, 0x451, 0x454, 0x457, 0x45E, 0x2116};
    for (char32_t o : Others)
        if (c == o) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t width = data[0] % 64;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    std::u32string chars, expected;
    const bool valid = DecodeUtf8(text, chars);
    CHECK(valid == ReferenceDecode(text, expected));
    if (valid) {
        CHECK(chars == expected);
        std::string again;
        for (char32_t c : chars)
            AppendUtf8(again, c);
        CHECK(again == text);  // well-formed UTF-8 has one spelling
    }

    // Any scalar value from the input's bytes encodes and decodes to itself.
    for (size_t i = 1; i + 3 <= size; i += 3) {
        char32_t c = (char32_t(data[i]) << 16 | char32_t(data[i + 1]) << 8 | data[i + 2]) % 0x110000;
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        std::string encoded;
        AppendUtf8(encoded, c);
        std::u32string back;
        CHECK(DecodeUtf8(encoded, back) && back.size() == 1 && back[0] == c);
        CHECK(ScaleCanHold(c) == BothCodePagesHold(c));
    }

    const std::string problem = ScaleTextProblem(text, width);
    bool fits = valid && chars.size() <= width;
    for (char32_t c : chars)
        fits = fits && BothCodePagesHold(c);
    CHECK(problem.empty() == fits);
    std::u32string unused;
    CHECK(DecodeUtf8(problem, unused));  // the message itself prints cleanly
    return 0;
}
