/*
 * Joins the component's state to the goods-list routines: most calls build a fresh TGoodsListData
 * and pass it to the overload taking that type. Session is dereferenced unchecked, so it must
 * exist.
 */
#include "GoodsListMethods.h"
#include "ScaleComPort.h"
#include "OemText.h"

TGoodsListData GoodsListOf(TComponentData& c) {
    // The session keeps ownership of the list and info lines, so this result must not outlive it.
    return TGoodsListData{
        c.Session->GoodsList.get(),
        c.GoodsCursor,
        c.CurrentGoods,
        c.Session->InfoLines.get(),
        SystemOemToAnsi,
        SystemAnsiToOem,
    };
}

// Passes the list alone, so the browsing cursor and current goods stay as they were.
void ClearGoodsList(TComponentData& data) { ClearGoodsList(data.Session->GoodsList.get()); }

void ClearCurrentGoods(TComponentData& data) {
    TGoodsListData list = GoodsListOf(data);
    ClearCurrentGoods(list);
}

// A receive adds whole entries on the main thread (its progress), so browsing needs no lock.
int32_t SelectGoods(TComponentData& data) {
    TGoodsListData list = GoodsListOf(data);
    return SelectGoods(list);
}

int32_t GetGoods(TComponentData& data, int32_t number) {
    TGoodsListData list = GoodsListOf(data);
    return GetGoods(list, number);
}

int32_t ClearGoods(TComponentData& data, bool transferPending) {
    TGoodsListData list = GoodsListOf(data);
    return ClearGoods(list, transferPending);
}

int32_t WriteGoods(TComponentData& data, bool transferPending) {
    TGoodsListData list = GoodsListOf(data);
    return WriteGoods(list, transferPending);
}
