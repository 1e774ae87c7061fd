// The USB-serial adapter between the host and the scale, as the scale sees the ninth bit through
// it. Pure.
//
// A plain line carries the host's mark and space parity (mark: the address). An adapter whose
// driver lacks mark and space (it ignores the setting, or refuses it) sends no parity bit for
// them: a byte the host sent with mark reads as data, so the scale stays deaf. Even and odd
// parity it does carry, and the ninth bit is then the parity bit that parity gives the byte.
// A refused setting is the host side's business (the pty takes every setting, so a test makes
// the host's call fail); on the wire the two adapters are the same.
#pragma once

#include <cstdint>
#include <string>

#include "ScaleEngine.h"

namespace NVirtualScale {

enum class TAdapter { Plain, IgnoresMarkSpace, RefusesMarkSpace };

// The parity the host has set on its side of the pty (Pty.h). The pty cannot tell even parity
// from none: both read as Even.
enum class THostParity { Mark, Space, Even, Odd };

// "plain", "ignores-mark-space", "refuses-mark-space"; false for another word.
bool ParseAdapter(const std::string& word, TAdapter& adapter);
const char* AdapterName(TAdapter adapter);

// The even/odd parity bit of byte: even parity's bit is 1 when the byte has an odd number of
// 1 bits, odd parity's when it has an even number.
bool ParityBitOf(std::uint8_t byte, bool odd);

// The ninth bit the scale sees for a byte the host sent with `host` parity through `adapter`,
// as the engine takes it: Mark (1), Space (0), Other (a plain line's even or odd).
TParity SeenParity(TAdapter adapter, THostParity host, std::uint8_t byte);

}  // namespace NVirtualScale
