// The scale's command set: command codes, goods sub-record codes, the parts of a goods entry,
// handshake bytes and the one table that gives each exchange its header and data phase. Pure: no Win32, reachable from a
// native build.
#pragma once
#include <cstddef>
#include <cstdint>

// Command codes (the byte sent after the address).
constexpr uint8_t cmdSetLabelFormat = 1;
constexpr uint8_t cmdGetLabelFormat = 2;
constexpr uint8_t cmdWriteGoods = 5;
constexpr uint8_t cmdReadGoods = 6;
constexpr uint8_t cmdSetKeys = 7;
constexpr uint8_t cmdGetKeys = 8;
constexpr uint8_t cmdGetWeight = 9;
constexpr uint8_t cmdSetLabelParams = 10;
constexpr uint8_t cmdGetLabelParams = 11;

// Goods sub-record codes (the third header byte).
constexpr uint8_t subInfoLine = 1;  // 1..12: the information line's number
constexpr uint8_t subInfoLineLast = 12;
constexpr uint8_t subGoodsTotal = 32;  // read only
constexpr uint8_t subGoodsData = 33;

// The parts of a goods entry that a transfer moves, as bits of the script's mask (ПринятьТовары,
// ОтправитьТовары, scalectl's --parts): each part is an exchange of its own sub-record.
constexpr uint8_t partMain = 1;   // subGoodsData
constexpr uint8_t partLines = 2;  // subInfoLine..subInfoLineLast, one exchange a line
constexpr uint8_t partTotal = 4;  // subGoodsTotal, read only

// The part that an exchange of a goods sub-record moves (a line for any code but the two).
constexpr uint8_t PartOfSubCode(uint8_t subCode) {
    return subCode == subGoodsData ? partMain : subCode == subGoodsTotal ? partTotal : partLines;
}

// Handshake bytes that the scale sends.
constexpr uint8_t ackAddress = 0x77;
constexpr uint8_t ackCommand = 0x01;
constexpr uint8_t endExchange = 0x10;

enum class TDirection : uint8_t { Write, Read };  // Write: host to scale

struct TCommandRow {
    uint8_t Code;
    const char* Name;
    bool Header;       // the three goods-header bytes follow the command's acknowledgement
    uint8_t SubFirst;  // sub-record codes this row covers (rows without a header: any)
    uint8_t SubLast;
    TDirection Direction;
    uint16_t Length;  // data-phase length: the record's size in bytes
    const char* Record;
};

extern const TCommandRow CommandTable[];
extern const size_t CommandTableSize;

// The row for (command, subCode), or null when the pair has no data phase.
const TCommandRow* FindCommand(uint8_t command, uint8_t subCode);

// True for the commands that send the goods header (whatever their sub-record code).
bool CommandHasHeader(uint8_t command);
