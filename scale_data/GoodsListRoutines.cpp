// A goods transfer works on entries of the list in place and finds them by its own position, so
// while its exchanges run nothing here may destroy or change an entry: Очистить does nothing and
// ЗаписатьТовар answers false (the caller says when). Browsing goes on; it moves only the cursor.
#include "GoodsListRoutines.h"
#include <cstring>
#include <memory>

namespace {

// The low three bytes of `wide` replaced by a 24-bit field, the top byte kept.
uint32_t WithLow24(uint32_t wide, const TUInt24& field) { return (wide & 0xFF000000u) | field.Get(); }

}  // namespace

void ClearGoodsList(TGoodsList* list) {
    if (list) list->clear();  // first to last; each entry takes its lines with it
}

void ClearCurrentGoods(TGoodsListData& data) {
    data.Current = TCurrentGoods{};
    if (data.InfoLines) data.InfoLines->clear();
}

TGoodsRec* FindGoods(TGoodsList* list, uint16_t number) {
    if (!list) return nullptr;
    for (const auto& entry : *list)
        if (entry->Number == number) return entry.get();
    return nullptr;
}

int32_t SelectGoods(TGoodsListData& data) {
    if (!data.List || data.List->empty()) return 0;
    data.Cursor = -1;
    ClearCurrentGoods(data);
    return 1;
}

int32_t GetGoods(TGoodsListData& data, int32_t number) {
    if (!data.List) return 0;
    TGoodsList& list = *data.List;
    const uint16_t wanted = uint16_t(number);
    TGoodsRec* entry = nullptr;
    if (wanted == 0) {
        if (int64_t(data.Cursor) + 1 < int64_t(list.size())) {
            ++data.Cursor;
            entry = list[size_t(data.Cursor)].get();
        }
    } else {
        entry = FindGoods(&list, wanted);
    }
    if (!entry) {
        ClearCurrentGoods(data);
        return 0;
    }

    const TGoodsData& main = entry->Main;
    const TGoodsTotal& total = entry->Total;
    TCurrentGoods& cur = data.Current;
    cur.Number = entry->Number;
    cur.Kind = main.Kind;
    cur.GroupCode = main.GroupCode;
    cur.Code = int32_t(WithLow24(uint32_t(cur.Code), main.Code));
    cur.Price = WithLow24(cur.Price, main.Price);
    cur.Tare = main.Tare.Get();
    cur.ShelfLife = main.ShelfLife;
    std::memcpy(cur.Name1, main.Name1, NameWidth);
    std::memcpy(cur.Name2, main.Name2, NameWidth);
    data.InfoLines->clear();
    for (const std::string& line : entry->Lines)
        data.InfoLines->push_back(OemFieldToText(line.c_str(), InfoLineWidth, data.OemToAnsi));  // stops at its end
    cur.Total = total;
    return 1;
}

int32_t WriteGoods(TGoodsListData& data, bool transferPending) {
    const TCurrentGoods& cur = data.Current;
    if (cur.Number == 0 || !data.List || transferPending) return 0;
    TGoodsRec* entry = FindGoods(data.List, cur.Number);
    if (!entry) {
        data.List->push_back(std::make_unique<TGoodsRec>());
        entry = data.List->back().get();
        entry->Number = cur.Number;
    }
    TGoodsData& main = entry->Main;
    main.Kind = cur.Kind;
    main.GroupCode = cur.GroupCode;
    main.Code.Set(uint32_t(cur.Code));
    main.Price.Set(cur.Price);
    main.Tare.Set(cur.Tare);
    main.ShelfLife = cur.ShelfLife;
    std::memcpy(main.Name1, cur.Name1, NameWidth);
    std::memcpy(main.Name2, cur.Name2, NameWidth);
    entry->Lines.clear();
    for (const std::string& line : *data.InfoLines) {
        char field[InfoLineWidth + 1] = {};
        TextToOemField(line, field, InfoLineWidth, data.AnsiToOem);
        entry->Lines.emplace_back(field);  // up to its first zero byte, at most 48
    }
    return 1;
}

int32_t ClearGoods(TGoodsListData& data, bool transferPending) {
    if (!transferPending) ClearGoodsList(data.List);
    return 0;
}
