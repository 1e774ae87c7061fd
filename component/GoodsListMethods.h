// The goods-list routines over the component's own fields: the shell's method rows and the
// operations call these, each a thin step to its routine in GoodsListRoutines.
#pragma once
#include <cstdint>
#include "ComponentData.h"
#include "GoodsListRoutines.h"

// The component's goods-list fields for one call, with the system's code page and the session's
// DataLock. Needs an initialised component.
TGoodsListData GoodsListOf(TComponentData& data);

void ClearGoodsList(TComponentData& data);
void ClearCurrentGoods(TComponentData& data);

// The rows of ВыбратьТовары, ПолучитьТовар, Очистить and ЗаписатьТовар; transferPending: a goods
// transfer runs on the list.
int32_t SelectGoods(TComponentData& data);
int32_t GetGoods(TComponentData& data, int32_t number);
int32_t ClearGoods(TComponentData& data, bool transferPending);
int32_t WriteGoods(TComponentData& data, bool transferPending);
