// Everything the scale stores: goods database, key table, label format and params, weight,
// own scale number. Plain data with size-checked accessors.
// Threading: not synchronised; owned and used by one thread (the scale's event loop).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "Hex.h"
#include "ProtocolTables.h"

namespace NVirtualScale {

struct TGoodsEntry {
    TBytes Main = TBytes(GoodsMainSize, 0);
    TBytes Lines[InfoLineCount] = {};
    TBytes Total = TBytes(GoodsTotalSize, 0);
    TGoodsEntry();
};

class TScaleState {
public:
    TScaleState();

    // Back to power-on: number 1, weight 0, every record zero, no goods.
    void Reset();

    std::uint8_t ScaleNumber = 1;
    std::uint32_t Weight = 0;  // 24-bit, sent little-endian
    TBytes KeyTable;
    TBytes LabelFormat;
    TBytes LabelParams;

    // Goods numbers never written read as all-zero records; the map holds only touched ones.
    const TGoodsEntry& Goods(std::uint16_t number) const;
    TGoodsEntry& MutableGoods(std::uint16_t number);
    void ClearGoods();

    // Distinct goods numbers the host wrote (command 5) since the last clear.
    std::size_t HostWrittenGoodsCount() const { return HostWritten.size(); }

    // The bytes a read data phase sends. `line` is 1..12 for info lines, ignored otherwise.
    TBytes ReadRecord(TRecordKind kind, std::uint16_t goods, int line) const;

    // Stores the bytes of a write data phase (already of the right length).
    // `fromHost` marks the goods number as host-written.
    void WriteRecord(TRecordKind kind, std::uint16_t goods, int line, const TBytes& bytes, bool fromHost);

private:
    std::map<std::uint16_t, TGoodsEntry> GoodsTable;
    std::set<std::uint16_t> HostWritten;
};

}  // namespace NVirtualScale
