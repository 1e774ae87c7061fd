// Text at the Native API's edge: the platform's WCHAR_T strings are UTF-16 on every target;
// std::wstring is UTF-16 on Windows and UTF-32 on Linux, so every crossing converts by code point.
// Broken sequences (a lone surrogate, a bad UTF-8 byte) become U+FFFD. Pure, no allocation through
// the platform.
#pragma once

#include <string>
#include <string_view>

#include "NativeApi.h"

namespace NativeApi {

// The characters of a terminated platform string up to its terminator (empty for null).
std::u16string_view Utf16View(const WCHAR_T* text);

std::u16string Utf16FromWide(std::wstring_view text);
std::wstring WideFromUtf16(std::u16string_view text);
std::u16string Utf16FromUtf8(std::string_view text);
std::string Utf8FromUtf16(std::u16string_view text);

}  // namespace NativeApi
