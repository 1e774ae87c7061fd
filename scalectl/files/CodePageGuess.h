// Which of the two Cyrillic code pages of a Russian Windows a file's bytes are in: 1251 (the ANSI
// page: Excel's "CSV", Notepad's "ANSI") or 866 (the OEM page: Excel's "CSV (MS-DOS)", DOS
// tools). Every byte is a character in both, so only how Russian the text reads tells them
// apart: each reading is scored as the likelihood of its characters in Russian text (the
// frequency of each letter, an upper-case letter right after a lower-case one unlikely, box
// drawing and rare signs very unlikely), and the one far more likely wins. A text whose two
// readings score close (a few letters that are plausible either way, "сыр" in 866 reads "бла" in
// 1251) is unclear: the caller asks the user to say which.
//
// Pure code: no system calls; safe on any input (it is fuzzed).
#pragma once
#include <string>

enum class TCodePageGuess { Cp1251, Cp866, Unclear };

struct TCodePageScore {
    // log10 of the likelihood of the bytes beyond ASCII read in each code page (0 for none).
    double Cp1251 = 0;
    double Cp866 = 0;
    TCodePageGuess Guess = TCodePageGuess::Cp1251;
};

// How much more likely one reading must be than the other to be taken: 1000 times.
constexpr double CodePageMargin = 3.0;

// Scores `bytes` (8-bit text; ASCII bytes count only as the neighbours of letters). A text with
// no byte beyond ASCII is Cp1251 (both readings are the same).
TCodePageScore GuessCyrillicCodePage(const std::string& bytes);
