// Goods transfers: a receive or a send is one operation made of a chain of exchanges, one per
// part of each goods entry; each exchange's handler starts the next.
#include <algorithm>
#include <cstring>
#include <string>
#include "Operations.h"
#include "HostWindow.h"
#include "GoodsListMethods.h"
#include "CommandTable.h"
#include "ScaleComPort.h"
#include "TrayIcon.h"
#include "OperationSupport.h"

namespace {

uint8_t EffectiveMask(uint8_t parts, uint8_t allowed, uint8_t infoLineCount) {
    uint8_t mask = parts & allowed;
    if (infoLineCount == 0) mask &= uint8_t(~partLines);
    return mask;
}

uint8_t* Bytes(void* record) { return static_cast<uint8_t*>(record); }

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
    Pending = TPending::None;
    Data.Session->TrayIcon->SetVisible(false);
    return 0;
}

int32_t TOperations::ReceiveGoods(int32_t firstNumber, int32_t goodsCount, int32_t parts) {
    const uint16_t first = uint16_t(firstNumber);
    const uint16_t count = uint16_t(goodsCount);
    const uint8_t mask = EffectiveMask(uint8_t(parts), partMain | partLines | partTotal, Data.InfoLineCount);
    if (count == 0) return 0;
    if (Pending != TPending::None) return 0;
    if (!CheckPortOpen()) return 0;
    if (mask == 0) return 0;
    RequestedParts = mask;
    RemainingParts = 0;
    Pending = TPending::ReceiveGoods;
    OperationBegun();
    InfoLineNumber = 0;
    TransferLineCount = Data.InfoLineCount;
    ClearGoodsList(Data);
    ClearCurrentGoods(Data);
    Data.GoodsCursor = TransferPosition = first;
    GoodsLeft = count;
    HostWindow::SaveLater();
    // The line first: the icon's requests only queue, and the shell's work follows the start.
    const bool started = ReceiveStep();
    ShowProgress(1, count);
    return started ? 1 : AbandonStart();
}

bool TOperations::ReceiveStep() {
    if (RemainingParts == 0) {
        auto entry = std::make_unique<TGoodsRec>();
        entry->Number = uint16_t(TransferPosition);
        Step.GoodsNumber = entry->Number;
        Data.Session->GoodsList->push_back(std::move(entry));
        RemainingParts = RequestedParts;
    }
    TGoodsRec& entry = *Data.Session->GoodsList->back();
    Step.Command = cmdReadGoods;
    uint8_t* buffer = nullptr;
    if (RemainingParts & partMain) {
        Step.SubCode = subGoodsData;
        buffer = Bytes(&entry.Main);
        RemainingParts &= uint8_t(~partMain);
    } else if (RemainingParts & partLines) {
        ++InfoLineNumber;
        Step.SubCode = InfoLineNumber;
        buffer = Bytes(&Data.InfoLineBuffer.Line);
        if (InfoLineNumber >= TransferLineCount) RemainingParts &= uint8_t(~partLines);
    } else {
        Step.SubCode = subGoodsTotal;
        buffer = Bytes(&entry.Total);
        RemainingParts &= uint8_t(~partTotal);
    }
    return StartStep(buffer, [this] { ReceiveStepDone(); });
}

void TOperations::ReceiveStepDone() {
    if (Step.SubCode <= MaxInfoLines) {
        Data.Session->GoodsList->back()->Lines.emplace_back(Data.InfoLineBuffer.Line.Text, InfoLineWidth);
        if (InfoLineNumber >= TransferLineCount) InfoLineNumber = 0;
    }
    bool started = true;
    if (RemainingParts != 0) {
        started = ReceiveStep();
    } else {
        const int32_t received = int32_t(Data.Session->GoodsList->size());
        --GoodsLeft;
        if (GoodsLeft > 0) {
            Data.GoodsCursor = ++TransferPosition;
            started = ReceiveStep();  // the next exchange runs before the icon is touched
            Data.Session->TrayIcon->SetPosition(received);
        } else {
            Data.Session->TrayIcon->SetPosition(received);
            ClearCurrentGoods(Data);
            FinishOperation(std::to_string(Data.Session->GoodsList->size()));
        }
    }
    if (!started) ExchangeFailed();  // a chain that cannot go on must still end
}

int32_t TOperations::SendGoods(int32_t parts) {
    const uint8_t mask = EffectiveMask(uint8_t(parts), partMain | partLines, Data.InfoLineCount);
    if (Pending != TPending::None) return 0;
    if (Data.Session->GoodsList->empty()) return 0;
    if (!CheckPortOpen()) return 0;
    if (mask == 0) return 0;
    RequestedParts = mask;
    RemainingParts = 0;
    Pending = TPending::SendGoods;
    OperationBegun();
    InfoLineNumber = 0;
    TransferLineCount = Data.InfoLineCount;
    Data.GoodsCursor = TransferPosition = 0;
    HostWindow::SaveLater();
    const bool started = SendStep();
    ShowProgress(0, int32_t(Data.Session->GoodsList->size()) - 1);
    return started ? 1 : AbandonStart();
}

bool TOperations::SendStep() {
    TGoodsRec& entry = *(*Data.Session->GoodsList)[size_t(TransferPosition)];
    if (RemainingParts == 0) {
        RemainingParts = RequestedParts;
        Step.GoodsNumber = entry.Number;
    }
    Step.Command = cmdWriteGoods;
    uint8_t* buffer = nullptr;
    if (RemainingParts & partMain) {
        Step.SubCode = subGoodsData;
        buffer = Bytes(&entry.Main);
        RemainingParts &= uint8_t(~partMain);
    } else {
        ++InfoLineNumber;
        Data.InfoLineBuffer = TInfoLineBuffer{};
        if (entry.Lines.size() >= InfoLineNumber) {
            const std::string& line = entry.Lines[InfoLineNumber - 1];
            size_t n = strnlen(line.data(), std::min<size_t>(line.size(), InfoLineWidth));
            std::memcpy(Data.InfoLineBuffer.Line.Text, line.data(), n);
        }
        Step.SubCode = InfoLineNumber;
        buffer = Bytes(&Data.InfoLineBuffer.Line);
        if (InfoLineNumber >= TransferLineCount) RemainingParts &= uint8_t(~partLines);
    }
    return StartStep(buffer, [this] { SendStepDone(); });
}

void TOperations::SendStepDone() {
    if (Step.SubCode <= MaxInfoLines && InfoLineNumber >= TransferLineCount) InfoLineNumber = 0;
    bool started = true;
    if (RemainingParts != 0) {
        started = SendStep();
    } else {
        const int32_t sent = TransferPosition;
        Data.GoodsCursor = ++TransferPosition;
        if (TransferPosition <= int32_t(Data.Session->GoodsList->size()) - 1) {
            started = SendStep();  // the next exchange runs before the icon is touched
            Data.Session->TrayIcon->SetPosition(sent);
        } else {
            Data.Session->TrayIcon->SetPosition(sent);
            FinishOperation(std::to_string(Data.Session->GoodsList->size()));
        }
    }
    if (!started) ExchangeFailed();
}
