// Which characters a scale's text field takes: checked against the system's own code-page
// converters (glibc iconv), which know nothing of the tool.
#include <gtest/gtest.h>
#include <iconv.h>
#include <string>
#include "ScaleText.h"

namespace {

// Whether iconv converts the character into the code page, one byte, and back to the same character.
bool RoundTrips(char32_t c, const char* codePage) {
    std::string utf8;
    AppendUtf8(utf8, c);
    iconv_t to = iconv_open(codePage, "UTF-8");
    iconv_t back = iconv_open("UTF-8", codePage);
    // iconv_open reports failure by this value, which must not be passed on to iconv. The
    // character then counts as one that does not convert.
    if (to == iconv_t(-1) || back == iconv_t(-1)) return false;
    char narrow[8] = {}, wide[8] = {};
    char* in = &utf8[0];
    size_t inLeft = utf8.size(), outLeft = sizeof narrow;
    char* out = narrow;
    // iconv moves out past what it has written, so the difference is the number of bytes; a
    // character that needs more than one does not fit the code page.
    bool ok = iconv(to, &in, &inLeft, &out, &outLeft) != size_t(-1) && out - narrow == 1;
    if (ok) {
        char* in2 = narrow;
        size_t in2Left = 1, out2Left = sizeof wide;
        char* out2 = wide;
        // The way back must give the very same bytes, so a mere lookalike in the code page would
        // not pass.
        ok = iconv(back, &in2, &in2Left, &out2, &out2Left) != size_t(-1) && std::string(wide, out2 - wide) == utf8;
    }
    iconv_close(to);
    iconv_close(back);
    return ok;
}

}  // namespace

TEST(ScaleText, HoldsExactlyThePrintableCharactersOfBothCodePages) {
    int held = 0;
    for (char32_t c = 0x01; c < 0x2200; ++c) {
        // Surrogates are no characters and have no valid UTF-8 form to hand to iconv.
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        // Control characters are ruled out by hand, because converting well does not make them
        // printable. The order also spares them the calls to iconv.
        const bool both = c >= 0x20 && c != 0x7F && RoundTrips(c, "CP866") && RoundTrips(c, "CP1251");
        EXPECT_EQ(ScaleCanHold(c), both) << "U+" << std::hex << unsigned(c);
        held += ScaleCanHold(c) ? 1 : 0;
    }
    // The total guards against a loop in which both sides agree on too little, for instance when
    // no converter could be opened.
    EXPECT_EQ(held, 95 + 64 + 13);  // printable ASCII, А..я, and 13 more of code page 866
}

TEST(ScaleText, ProblemsNameTheCharacterOrTheLength) {
    struct TCase {
        std::string Text;
        size_t Width;
        std::string Problem;
    };
    // The width counts characters: РСТ fits into 4 although it takes six bytes. A control
    // character is named by its code alone, without being shown, and broken UTF-8 is reported as
    // such with no character named.
    const std::vector<TCase> cases = {
        {"", 4, ""},
        {"РСТ", 4, ""},
        {"РСТ12", 4, "has 5 characters, the field holds 4"},
        {"Ёё№°·¤", 24, ""},
        {"a—b", 24, "character U+2014 '—' cannot be stored on the scale (code page 866)"},
        {"\xF0\x9F\x8D\x8E", 24, "character U+1F34E '\xF0\x9F\x8D\x8E' cannot be stored on the scale (code page 866)"},
        {"a\rb", 24, "character U+000D cannot be stored on the scale (code page 866)"},
        {"\x80", 24, "is not valid UTF-8 text"},
        {"\xC0\xAF", 24, "is not valid UTF-8 text"},      // overlong '/'
        {"\xED\xA0\x80", 24, "is not valid UTF-8 text"},  // a surrogate
        {"\xE2\x82", 24, "is not valid UTF-8 text"},      // cut short
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ScaleTextProblem(c.Text, c.Width), c.Problem) << c.Text;
}

TEST(ScaleText, Utf8DecodesAndEncodesEveryPlane) {
    // The samples take one, two, three, three and four bytes in UTF-8, so each encoded length is
    // covered, up to the last code point.
    for (char32_t c : {char32_t(0x41), char32_t(0x44F), char32_t(0x2116), char32_t(0xFFFD), char32_t(0x10FFFF)}) {
        std::string utf8;
        AppendUtf8(utf8, c);
        std::u32string back;
        ASSERT_TRUE(DecodeUtf8(utf8, back));
        EXPECT_EQ(back, std::u32string(1, c));
    }
}
