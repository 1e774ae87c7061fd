/*
 * Keeps the scale's records as byte vectors and serves them by kind: ReadRecord copies one out,
 * WriteRecord replaces one whole. A goods entry is created by the first write to its number, while
 * reading an absent number falls back to one shared zero entry.
 */
#include "ScaleState.h"

namespace NVirtualScale {

// The info lines start as empty vectors, so they are sized here; an unwritten line then reads as
// InfoLineSize zeros, not as nothing.
TGoodsEntry::TGoodsEntry() {
    for (TBytes& line : Lines)
        line.assign(InfoLineSize, 0);
}

TScaleState::TScaleState() { Reset(); }

void TScaleState::Reset() {
    ScaleNumber = 1;
    Weight = 0;
    KeyTable.assign(KeyTableSize, 0);
    LabelFormat.assign(LabelFormatSize, 0);
    LabelParams.assign(LabelParamsSize, 0);
    ClearGoods();
}

const TGoodsEntry& TScaleState::Goods(std::uint16_t number) const {
    // Looking up with find keeps reads from adding entries to the map.
    static const TGoodsEntry Empty;
    const auto it = GoodsTable.find(number);
    return it == GoodsTable.end() ? Empty : it->second;
}

TGoodsEntry& TScaleState::MutableGoods(std::uint16_t number) { return GoodsTable[number]; }

void TScaleState::ClearGoods() {
    GoodsTable.clear();
    HostWritten.clear();
}

TBytes TScaleState::ReadRecord(TRecordKind kind, std::uint16_t goods, int line) const {
    switch (kind) {
    case TRecordKind::LabelFormat: return LabelFormat;
    case TRecordKind::InfoLine: return Goods(goods).Lines[line - 1];
    case TRecordKind::GoodsTotal: return Goods(goods).Total;
    case TRecordKind::GoodsMain: return Goods(goods).Main;
    case TRecordKind::KeyTable: return KeyTable;
    case TRecordKind::Weight:
        // Low byte first: 1500 (0x0005DC) goes out as DC 05 00, and bits above the 24th are
        // dropped.
        return TBytes{static_cast<std::uint8_t>(Weight), static_cast<std::uint8_t>(Weight >> 8),
                      static_cast<std::uint8_t>(Weight >> 16)};
    case TRecordKind::LabelParams: return LabelParams;
    }
    return {};  // unreachable: every kind returns above
}

void TScaleState::WriteRecord(TRecordKind kind, std::uint16_t goods, int line, const TBytes& bytes, bool fromHost) {
    switch (kind) {
    case TRecordKind::LabelFormat: LabelFormat = bytes; break;
    case TRecordKind::InfoLine: MutableGoods(goods).Lines[line - 1] = bytes; break;
    case TRecordKind::GoodsTotal: MutableGoods(goods).Total = bytes; break;
    case TRecordKind::GoodsMain: MutableGoods(goods).Main = bytes; break;
    case TRecordKind::KeyTable: KeyTable = bytes; break;
    // Needs three bytes.
    case TRecordKind::Weight: Weight = bytes[0] | (bytes[1] << 8) | (static_cast<std::uint32_t>(bytes[2]) << 16); break;
    case TRecordKind::LabelParams: LabelParams = bytes; break;
    }
    // Writes of totals do not count, and the set counts a rewritten number once.
    if (fromHost && (kind == TRecordKind::InfoLine || kind == TRecordKind::GoodsMain)) {
        HostWritten.insert(goods);
    }
}

}  // namespace NVirtualScale
