/*
 * Wrappers pass the component's list, cursor and current goods to the routines of the same names,
 * bundled by GoodsListOf where more than the list is needed.
 */
#include "GoodsListMethods.h"
#include "ScaleComPort.h"
#include "OemText.h"

TGoodsListData GoodsListOf(TComponentData& c) {
    return TGoodsListData{
        c.Session->GoodsList.get(),
        c.GoodsCursor,
        c.CurrentGoods,
        c.Session->InfoLines.get(),
        SystemOemToAnsi,
        SystemAnsiToOem,
        [&c](const std::function<void()>& copy) {
            // Taken when a routine calls back, and released as soon as copy returns or throws.
            TLock lock(*c.Session->DataLock);
            copy();
        },
    };
}

// The pointer argument selects the routine's overload, so this does not call itself.
void ClearGoodsList(TComponentData& data) { ClearGoodsList(data.Session->GoodsList.get()); }

void ClearCurrentGoods(TComponentData& data) {
    TGoodsListData list = GoodsListOf(data);
    ClearCurrentGoods(list);
}

// Browsing takes the data lock for the whole call: a receive's thread adds entries (and their
// lines) under it.
int32_t SelectGoods(TComponentData& data) {
    TGoodsListData list = GoodsListOf(data);
    TLock lock(*data.Session->DataLock);
    return SelectGoods(list);
}

int32_t GetGoods(TComponentData& data, int32_t number) {
    TGoodsListData list = GoodsListOf(data);
    TLock lock(*data.Session->DataLock);
    return GetGoods(list, number);
}

// No lock is taken here, unlike in GetGoods; the routine can take it through the callback in list.
int32_t ClearGoods(TComponentData& data, bool transferPending) {
    TGoodsListData list = GoodsListOf(data);
    return ClearGoods(list, transferPending);
}

int32_t WriteGoods(TComponentData& data, bool transferPending) {
    TGoodsListData list = GoodsListOf(data);
    return WriteGoods(list, transferPending);
}
