// A byte from the host as the scale's engine and line take it: its value and the ninth bit it
// came with, written M(01) for mark, S(09) for space, O(09) for neither. For the tests that feed
// them byte by byte, without I/O.
#pragma once

#include <cstdint>

#include "ScaleEngine.h"

namespace NVirtualScale {

struct THostByte {
    std::uint8_t Byte;
    TParity Parity;
};

inline THostByte M(std::uint8_t b) { return {b, TParity::Mark}; }
inline THostByte S(std::uint8_t b) { return {b, TParity::Space}; }
inline THostByte O(std::uint8_t b) { return {b, TParity::Other}; }

}  // namespace NVirtualScale
