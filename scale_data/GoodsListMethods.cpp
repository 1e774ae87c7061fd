// The in-memory goods list as the script browses and builds it: ВыбратьТовары, ПолучитьТовар,
// Очистить, ЗаписатьТовар, and the routines the operations share.
//
// Main thread only. A goods transfer works on entries of the list in place (the exchange thread
// fills or sends Main and Total under the port's DataLock) and finds them by its own position,
// so while its exchanges run nothing here may destroy or change an entry: Очистить does nothing
// and ЗаписатьТовар answers false (inside the transfer's own ending event both work again).
// Browsing goes on; it moves only GoodsCursor.
#include <cstring>
#include <string>
#include "../addin/AddInObj.h"
#include "../scale_link/ScaleComPort.h"
#include "OemText.h"

namespace {

// The low three bytes of `wide` replaced by a 24-bit field, the top byte kept.
uint32_t WithLow24(uint32_t wide, const TUInt24& field) { return (wide & 0xFF000000u) | field.Get(); }

}  // namespace

void TBilanco::ClearGoodsList()
{
    if (GoodsList)
        GoodsList->clear();  // first to last; each entry takes its lines with it
}

void TBilanco::ClearCurrentGoods()
{
    CurNumber = 0;
    CurKind = 0;
    CurGroupCode = 0;
    CurCode = 0;
    CurPrice = 0;
    CurTare = 0;
    CurShelfLife = TShelfLife{};
    std::memset(CurName1, 0, sizeof CurName1);
    std::memset(CurName2, 0, sizeof CurName2);
    CurTotal = TGoodsTotal{};
    if (InfoLines)
        InfoLines->clear();
}

TGoodsRec* TBilanco::FindGoods(uint16_t number)
{
    if (!GoodsList)
        return nullptr;
    for (const auto& entry : *GoodsList)
        if (entry->Number == number)
            return entry.get();
    return nullptr;
}

int32_t TBilanco::MethSelectGoods(const TMethodParams&)
{
    if (!GoodsList || GoodsList->empty())
        return 0;
    GoodsCursor = -1;
    ClearCurrentGoods();
    return 1;
}

int32_t TBilanco::MethGetGoods(const TMethodParams& p)
{
    if (!GoodsList)
        return 0;
    const uint16_t number = uint16_t(p.Values[0]);
    TGoodsRec* entry = nullptr;
    if (number == 0) {
        if (int64_t(GoodsCursor) + 1 < int64_t(GoodsList->size())) {
            ++GoodsCursor;
            entry = (*GoodsList)[size_t(GoodsCursor)].get();
        }
    } else {
        entry = FindGoods(number);
    }
    if (!entry) {
        ClearCurrentGoods();
        return 0;
    }

    TGoodsData main;
    TGoodsTotal total;
    {
        // A receive may be filling this very entry.
        TLock lock(Port->DataLock);
        main = entry->Main;
        total = entry->Total;
    }
    CurNumber = entry->Number;
    CurKind = main.Kind;
    CurGroupCode = main.GroupCode;
    CurCode = int32_t(WithLow24(uint32_t(CurCode), main.Code));
    CurPrice = WithLow24(CurPrice, main.Price);
    CurTare = main.Tare.Get();
    CurShelfLife = main.ShelfLife;
    std::memcpy(CurName1, main.Name1, NameWidth);
    std::memcpy(CurName2, main.Name2, NameWidth);
    InfoLines->clear();
    for (const std::string& line : entry->Lines)
        InfoLines->push_back(OemFieldToText(line.c_str(), InfoLineWidth));  // stops at its end
    CurTotal = total;
    return 1;
}

int32_t TBilanco::MethClearGoods(const TMethodParams&)
{
    if (!TransferPending())
        ClearGoodsList();
    return 0;
}

int32_t TBilanco::MethWriteGoods(const TMethodParams&)
{
    if (CurNumber == 0 || !GoodsList || TransferPending())
        return 0;
    TGoodsRec* entry = FindGoods(CurNumber);
    if (!entry) {
        GoodsList->push_back(std::make_unique<TGoodsRec>());
        entry = GoodsList->back().get();
        entry->Number = CurNumber;
    }
    TGoodsData& main = entry->Main;
    main.Kind = CurKind;
    main.GroupCode = CurGroupCode;
    main.Code.Set(uint32_t(CurCode));
    main.Price.Set(CurPrice);
    main.Tare.Set(CurTare);
    main.ShelfLife = CurShelfLife;
    std::memcpy(main.Name1, CurName1, NameWidth);
    std::memcpy(main.Name2, CurName2, NameWidth);
    entry->Lines.clear();
    for (const std::string& line : *InfoLines) {
        char field[InfoLineWidth + 1] = {};
        TextToOemField(line, field, InfoLineWidth);
        entry->Lines.emplace_back(field);  // up to its first zero byte, at most 48
    }
    return 1;
}
