#include "CodePageGuess.h"
#include "CsvDialect.h"

namespace {

// log10 of how often each letter а..я occurs in Russian text (о: 10.97 %, ъ: 0.04 %); ё apart.
// Kept as logarithms: the shipped tool imports no log10 (not on the list of what XP exports).
constexpr double LetterLikelihood[32] = {
    -1.10, -1.80, -1.34, -1.77, -1.53, -1.07, -2.03, -1.78, -1.13, -1.92, -1.46, -1.36, -1.49, -1.17, -0.96, -1.55,  // а..п
    -1.33, -1.26, -1.20, -1.58, -2.59, -2.01, -2.32, -1.84, -2.14, -2.44, -3.40, -1.72, -1.76, -2.49, -2.19, -1.70,  // р..я
};
constexpr double YoLikelihood = -3.40;

// log10 of how likely a character that is no Russian letter is in a goods file.
constexpr double NeighbourLetter = -3.5;  // Ukrainian and Belarusian: Є Ї І Ґ Ў
constexpr double Typographic = -3.0;      // what editors and Excel put in Russian text: « » — № ° nbsp
constexpr double Strange = -6.0;          // box drawing, Serbian letters, ‰ ™ §, ...
constexpr double UpperAfterLower = -2.0;  // "сЫр": one in a hundred

bool IsLowerCyrillic(char32_t c) { return (c >= 0x0430 && c <= 0x045F) || c == 0x0491; }
bool IsUpperCyrillic(char32_t c) { return (c >= 0x0400 && c <= 0x042F) || c == 0x0490; }

double Likelihood(char32_t c) {
    if (c >= 0x0410 && c <= 0x044F) return LetterLikelihood[(c - 0x0410) % 32];
    if (c == 0x0401 || c == 0x0451) return YoLikelihood;
    switch (c) {
    case 0x0404: case 0x0454:  // Є є
    case 0x0406: case 0x0456:  // І і
    case 0x0407: case 0x0457:  // Ї ї
    case 0x040E: case 0x045E:  // Ў ў
    case 0x0490: case 0x0491:  // Ґ ґ
        return NeighbourLetter;
    case 0x00A0: case 0x00AB: case 0x00BB: case 0x00B0: case 0x00B7: case 0x2013: case 0x2014: case 0x2116:
    case 0x2026: case 0x2018: case 0x2019: case 0x201A: case 0x201C: case 0x201D: case 0x201E: case 0x2022:
        return Typographic;
    default: return Strange;
    }
}

// The log10 likelihood of the bytes beyond ASCII of `bytes` read with `decode`.
template <typename TDecode>
double Score(const std::string& bytes, TDecode decode) {
    double score = 0;
    char32_t before = 0;
    for (char b : bytes) {
        const unsigned char byte = static_cast<unsigned char>(b);
        const char32_t c = decode(byte);
        if (byte >= 0x80) {
            score += Likelihood(c);
            if (IsUpperCyrillic(c) && IsLowerCyrillic(before)) score += UpperAfterLower;
        }
        before = c;
    }
    return score;
}

}  // namespace

TCodePageScore GuessCyrillicCodePage(const std::string& bytes) {
    TCodePageScore score;
    score.Cp1251 = Score(bytes, Cp1251Char);
    score.Cp866 = Score(bytes, Cp866Char);
    bool high = false;
    for (char b : bytes)
        high = high || static_cast<unsigned char>(b) >= 0x80;
    if (high && score.Cp866 - score.Cp1251 >= CodePageMargin)
        score.Guess = TCodePageGuess::Cp866;
    else if (!high || score.Cp1251 - score.Cp866 >= CodePageMargin)
        score.Guess = TCodePageGuess::Cp1251;
    else
        score.Guess = TCodePageGuess::Unclear;
    return score;
}
