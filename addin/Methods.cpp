// The rows of the method table: each forwards its parameters to the part that does the work.
#include "AddInObj.h"
#include "GoodsListMethods.h"

// clang-format off
int32_t TBilanco::MethOpenPort(const TMethodParams& p) {
    // A port's name leaves Values[0] at 0, so the text has to be tested first; otherwise a named
    // port would be opened as number 0.
    return p.PortName.empty() ? Operations.OpenPort(p.Values[0]) : Operations.OpenPort(p.PortName);
}
int32_t TBilanco::MethClosePort(const TMethodParams&) { return Operations.ClosePort(); }
// A third value missing from the host's array arrives as 0, not as the table's default 1: the
// default reaches the call only if the host asked for it and passed it.
int32_t TBilanco::MethReceiveGoods(const TMethodParams& p) { return Operations.ReceiveGoods(p.Values[0], p.Values[1], p.Values[2]); }
int32_t TBilanco::MethSelectGoods(const TMethodParams&) { return SelectGoods(Data); }
int32_t TBilanco::MethGetGoods(const TMethodParams& p) { return GetGoods(Data, p.Values[0]); }
// Goods-list functions see only Data, so whether a transfer is pending is asked of Operations at
// the moment of the call and handed in.
int32_t TBilanco::MethClearGoods(const TMethodParams&) { return ClearGoods(Data, Operations.TransferPending()); }
int32_t TBilanco::MethWriteGoods(const TMethodParams&) { return WriteGoods(Data, Operations.TransferPending()); }
int32_t TBilanco::MethSendGoods(const TMethodParams& p) { return Operations.SendGoods(p.Values[0]); }
int32_t TBilanco::MethGetKeys(const TMethodParams&) { return Operations.GetKeys(); }
int32_t TBilanco::MethSetKeys(const TMethodParams&) { return Operations.SetKeys(); }
// The answer is the goods number itself, not a 1/0 outcome.
int32_t TBilanco::MethGetKeyNumber(const TMethodParams& p) { return Operations.GetKeyNumber(p.Values[0]); }
// The row has no value: CallAsFunc refuses it, and CallAsProc drops what is returned here.
int32_t TBilanco::MethSetKeyNumber(const TMethodParams& p) { return Operations.SetKeyNumber(p.Values[0], p.Values[1]); }
int32_t TBilanco::MethGetLabelFormat(const TMethodParams&) { return Operations.GetLabelFormat(); }
int32_t TBilanco::MethSetLabelFormat(const TMethodParams&) { return Operations.SetLabelFormat(); }
int32_t TBilanco::MethGetLabelParams(const TMethodParams&) { return Operations.GetLabelParams(); }
int32_t TBilanco::MethSetLabelParams(const TMethodParams&) { return Operations.SetLabelParams(); }
int32_t TBilanco::MethGetCurrentWeight(const TMethodParams&) { return Operations.GetCurrentWeight(); }
// clang-format on
