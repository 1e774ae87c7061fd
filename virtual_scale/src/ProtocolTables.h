// Fixed facts of the scale's wire protocol: handshake bytes, line timing, the command table.
// Threading: constants and a pure lookup; safe from any thread.
#pragma once

#include <cstdint>
#include <optional>

namespace NVirtualScale {

constexpr std::uint8_t AckAddress = 0x77;
constexpr std::uint8_t AckCommand = 0x01;
constexpr std::uint8_t EndExchange = 0x10;

// 9600 baud, 8 data bits + parity + start + stop = 11 bit times per byte.
constexpr std::int64_t ByteTimeNs = 11LL * 1000000000LL / 9600;  // 1 145 833 ns

constexpr std::size_t LabelFormatSize = 2;
constexpr std::size_t InfoLineSize = 48;
constexpr std::size_t GoodsTotalSize = 3;
constexpr std::size_t GoodsMainSize = 61;
constexpr std::size_t KeyTableSize = 126;
constexpr std::size_t WeightSize = 3;
constexpr std::size_t LabelParamsSize = 106;
constexpr int InfoLineCount = 12;
constexpr std::uint32_t MaxWeight = 0xFFFFFF;

constexpr std::uint8_t SubTotal = 32;
constexpr std::uint8_t SubMain = 33;

// Which piece of scale state a data phase moves.
enum class TRecordKind { LabelFormat, InfoLine, GoodsTotal, GoodsMain, KeyTable, Weight, LabelParams };

enum class TDirection { Write, Read };  // Write: host to scale; Read: scale to host.

struct TRecordLayout {
    TRecordKind Kind;
    TDirection Direction;
    std::size_t Length;
};

// True for the commands that carry the three-byte goods header (5 and 6).
bool HasGoodsHeader(std::uint8_t command);

// True if the command code is in the table at all.
bool IsKnownCommand(std::uint8_t command);

// The data phase of (command, sub-record). For commands without a header `sub` is ignored.
// Empty for an unknown command or a sub-record the command does not have.
std::optional<TRecordLayout> FindRecord(std::uint8_t command, std::uint8_t sub);

}  // namespace NVirtualScale
