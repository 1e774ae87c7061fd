// Hex text for byte records on the control line.
// Threading: free functions without shared state; safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace NVirtualScale {

using TBytes = std::vector<std::uint8_t>;

// Upper-case hex, two digits per byte, no separators. An empty record gives "".
std::string ToHex(const TBytes& bytes);

// Parses hex digits of either case, two per byte, no separators.
// Returns false (and leaves `out` untouched) on an odd length or a non-hex character.
bool ParseHex(const std::string& text, TBytes& out);

}  // namespace NVirtualScale
