// Goods transfers: a receive or a send is one operation made of a chain of exchanges, one per
// part of each goods entry. The plan sets up each next exchange on the exchange thread; the
// main thread starts the chain, applies its reported steps, shows its progress and ends it.
#include <memory>
#include <string>
#include "Operations.h"
#include "HostWindow.h"
#include "GoodsListMethods.h"
#include "CommandTable.h"
#include "ScaleComPort.h"
#include "TrayIcon.h"

namespace {

uint8_t EffectiveMask(uint8_t parts, uint8_t allowed, uint8_t infoLineCount) {
    uint8_t mask = parts & allowed;
    if (infoLineCount == 0) mask &= uint8_t(~partLines);
    return mask;
}

// The first exchange of a transfer, with the plan that sets up the rest.
TScaleExchange ChainExchange(std::unique_ptr<TTransferPlan> plan) {
    TScaleExchange exchange;
    exchange.Request = plan->First();
    exchange.Record = plan->FirstRecord();
    exchange.Chain = std::move(plan);
    return exchange;
}

}  // namespace

// Shows the transfer's progress icon over min..max, or keeps it hidden for IconStyle 0.
void TOperations::ShowProgress(int32_t min, int32_t max) {
    TProgressTrayIcon& icon = *Data.Session->TrayIcon;
    icon.SetMin(min);
    icon.SetPosition(min);
    icon.SetMax(max);
    if (Data.IconStyle != 0) {
        icon.SetStyle(uint8_t(Data.IconStyle - 1));
        icon.SetVisible(true);
    } else {
        icon.SetVisible(false);
    }
}

// The first exchange of a transfer was refused: nothing runs, so nothing may stay pending.
int32_t TOperations::AbandonStart() {
    Machine.Apply(TOperationEvent::StartRefused);
    Data.Session->TrayIcon->SetVisible(false);
    return 0;
}

int32_t TOperations::ReceiveGoods(int32_t firstNumber, int32_t goodsCount, int32_t parts) {
    const uint16_t first = uint16_t(firstNumber);
    const uint16_t count = uint16_t(goodsCount);
    const uint8_t mask = EffectiveMask(uint8_t(parts), partMain | partLines | partTotal, Data.InfoLineCount);
    if (count == 0) return 0;
    if (!OperationIdle(Machine.State())) return 0;
    if (!CheckPortOpen()) return 0;
    if (mask == 0) return 0;
    Begin(TPending::ReceiveGoods);
    ClearGoodsList(Data);
    ClearCurrentGoods(Data);
    auto plan = std::make_unique<TTransferPlan>(
        TTransferPlan::Receive(Data.ScaleNumber, mask, Data.InfoLineCount, first, count));
    Transfer.Begin(TTransferDirection::Receive, Data.InfoLineCount, first, count, plan->First());
    Data.GoodsCursor = Transfer.Cursor();
    HostWindow::SaveLater();
    // The line first: the icon's requests only queue, and the shell's work follows the start.
    // The chain counts as one exchange under way: its end (or failure) is one handler.
    const bool started = StartStep(ChainExchange(std::move(plan)));
    ShowProgress(1, count);
    return started ? 1 : AbandonStart();
}

int32_t TOperations::SendGoods(int32_t parts) {
    const uint8_t mask = EffectiveMask(uint8_t(parts), partMain | partLines, Data.InfoLineCount);
    if (!OperationIdle(Machine.State())) return 0;
    if (Data.Session->GoodsList->empty()) return 0;
    if (!CheckPortOpen()) return 0;
    if (mask == 0) return 0;
    Begin(TPending::SendGoods);
    const TGoodsList& list = *Data.Session->GoodsList;
    auto plan = std::make_unique<TTransferPlan>(TTransferPlan::Send(Data.ScaleNumber, mask, Data.InfoLineCount, list));
    Transfer.Begin(TTransferDirection::Send, Data.InfoLineCount, 0, uint16_t(list.size()), plan->First());
    Data.GoodsCursor = Transfer.Cursor();
    HostWindow::SaveLater();
    // The chain counts as one exchange under way: its end (or failure) is one handler.
    const bool started = StartStep(ChainExchange(std::move(plan)));
    ShowProgress(0, int32_t(Data.Session->GoodsList->size()) - 1);
    return started ? 1 : AbandonStart();
}

