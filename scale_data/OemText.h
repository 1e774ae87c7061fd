// The only conversions between the scale's text fields (fixed width, OEM code page, zero
// padded) and the script's text (ANSI code page). Both work through a zero-terminated 49-byte
// buffer and never touch a byte outside the field they are given.
//
// The code-page step is a parameter so that the field handling builds and runs natively with a
// table; the two-argument forms bind it to the system's OemToCharA / CharToOemA (Windows only).
#pragma once
#include <string>

// Converts the zero-terminated text in a 49-byte buffer in place, one byte to one byte.
using TCodePageStep = void (*)(char* text);

// Reads the text of a field of `width` bytes (1..48): up to its first zero byte, at most width
// bytes, converted from OEM to ANSI. No padding, no terminating zero in the result.
std::string OemFieldToText(const char* field, int width, TCodePageStep oemToAnsi);

// Zeroes the field's `width` bytes (1..48), then stores the first `width` characters of the text,
// converted from ANSI to OEM; a zero character ends the text. A text of exactly `width`
// characters fills the field without a terminating zero.
void TextToOemField(const std::string& text, char* field, int width, TCodePageStep ansiToOem);

#ifdef _WIN32
// The system's steps: OemToCharA / CharToOemA in place.
void SystemOemToAnsi(char* text);
void SystemAnsiToOem(char* text);

std::string OemFieldToText(const char* field, int width);
void TextToOemField(const std::string& text, char* field, int width);
#endif
