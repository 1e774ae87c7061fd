// The texts that a scale's text field can hold. The component passes a script's text through the
// ANSI code page (1251) into the scale's OEM code page (866), one byte per character; a character
// that either code page lacks comes back as something else. So the tool accepts only characters
// that survive both conversions unchanged, and says which character is the trouble otherwise.
//
// Pure code: UTF-8 in, messages out; no system calls.
#pragma once
#include <cstddef>
#include <string>
#include "Utf8Codec.h"  // DecodeUtf8, AppendUtf8

// A character that code pages 1251 and 866 both hold and that is not a control character.
bool ScaleCanHold(char32_t c);

// Checks a text for a field of `width` characters. Empty when the field can hold it; else why not
// ("has 30 characters, the field holds 24", "character U+2014 '—' cannot be stored on the scale",
// or every such character with its place: "characters U+00AB '«' (at 1), U+00BB '»' (at 5) ...").
std::string ScaleTextProblem(const std::string& utf8, size_t width);
