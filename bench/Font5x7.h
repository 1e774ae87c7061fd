// A tiny 5x7 bitmap font for the plot's labels: digits, capital Latin letters and a few signs.
// Lower-case letters are drawn as capitals; anything else is blank.
#pragma once
#include <cstdint>

namespace NBench {

// Seven rows, top first; bit 4 of each row is the leftmost pixel.
const std::uint8_t* Glyph5x7(char c);

}  // namespace NBench
