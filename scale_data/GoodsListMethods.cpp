// The goods-list rows of the method table (ВыбратьТовары, ПолучитьТовар, Очистить, ЗаписатьТовар)
// and the routines the operations share, as members of the component: each forwards to its
// routine in GoodsListRoutines over the component's own fields.
#include "../addin/AddInObj.h"
#include "../scale_link/ScaleComPort.h"
#include "GoodsListRoutines.h"
#include "OemText.h"

namespace {

// The component's goods-list fields for one call, with the system's code page and the port's
// DataLock.
TGoodsListData GoodsData(TBilanco& c) {
    return TGoodsListData{
        c.Session->GoodsList.get(),
        c.GoodsCursor,
        TCurrentGoods{c.CurNumber, c.CurKind, c.CurGroupCode, c.CurCode, c.CurPrice, c.CurTare, c.CurShelfLife,
                      c.CurName1, c.CurName2, c.CurTotal},
        c.Session->InfoLines.get(),
        SystemOemToAnsi,
        SystemAnsiToOem,
        [&c](const std::function<void()>& copy) {
            TLock lock(c.Session->Port->DataLock);
            copy();
        },
    };
}

}  // namespace

void TBilanco::ClearGoodsList() { ::ClearGoodsList(Session->GoodsList.get()); }

void TBilanco::ClearCurrentGoods() {
    TGoodsListData data = GoodsData(*this);
    ::ClearCurrentGoods(data);
}

TGoodsRec* TBilanco::FindGoods(uint16_t number) { return ::FindGoods(Session->GoodsList.get(), number); }

int32_t TBilanco::MethSelectGoods(const TMethodParams&) {
    TGoodsListData data = GoodsData(*this);
    return SelectGoods(data);
}

int32_t TBilanco::MethGetGoods(const TMethodParams& p) {
    TGoodsListData data = GoodsData(*this);
    return GetGoods(data, p.Values[0]);
}

int32_t TBilanco::MethClearGoods(const TMethodParams&) {
    TGoodsListData data = GoodsData(*this);
    return ClearGoods(data, TransferPending());
}

int32_t TBilanco::MethWriteGoods(const TMethodParams&) {
    TGoodsListData data = GoodsData(*this);
    return WriteGoods(data, TransferPending());
}
