// One exchange with the scale over any ISerialLine, as the exchange thread runs it: the address
// with mark parity, its acknowledgement, then space for the command, the goods header and a
// write record; the read record and the end byte. Threading: one test thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "SerialLine.h"

namespace NRfc2217Test {

using TBytes = std::vector<uint8_t>;

constexpr uint32_t AnswerMs = 1000;  // the scale answers within its 800 ms; the rest is margin

// Every byte the scale sent, in order; it stops at the first wrong or missing one.
TBytes RunExchange(ISerialLine& line, uint8_t address, uint8_t command, const TBytes& header, const TBytes& record,
                   size_t readLength);

// Up to `count` data bytes, each within AnswerMs of the one before.
TBytes ReadBytes(ISerialLine& line, size_t count);

}  // namespace NRfc2217Test
