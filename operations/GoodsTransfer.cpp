// Goods transfers: a receive or a send is one operation made of a chain of exchanges, one per
// part of each goods entry; each exchange's handler starts the next.
#include <algorithm>
#include <cstring>
#include <string>
#include "../addin/AddInObj.h"
#include "../base/MainThreadQueue.h"
#include "../scale_link/ScaleComPort.h"
#include "../tray/TrayIcon.h"
#include "OperationSupport.h"

namespace {

enum TPart : uint8_t { partMain = 1, partLines = 2, partTotal = 4 };
constexpr uint8_t cmdWriteGoods = 5;
constexpr uint8_t cmdReadGoods = 6;
constexpr uint8_t subGoodsTotal = 32;
constexpr uint8_t subGoodsData = 33;

uint8_t EffectiveMask(uint8_t parts, uint8_t allowed, uint8_t infoLineCount) {
    uint8_t mask = parts & allowed;
    if (infoLineCount == 0) mask &= uint8_t(~partLines);
    return mask;
}

uint8_t* Bytes(void* record) { return static_cast<uint8_t*>(record); }

// Shows the transfer's progress icon over min..max, or keeps it hidden for IconStyle 0.
void ShowProgress(TBilanco& c, int32_t min, int32_t max) {
    c.Session->TrayIcon->SetMin(min);
    c.Session->TrayIcon->SetPosition(min);
    c.Session->TrayIcon->SetMax(max);
    if (c.IconStyle != 0) {
        c.Session->TrayIcon->SetStyle(uint8_t(c.IconStyle - 1));
        c.Session->TrayIcon->SetVisible(true);
    } else {
        c.Session->TrayIcon->SetVisible(false);
    }
}

// The first exchange of a transfer was refused: nothing runs, so nothing may stay pending.
int32_t AbandonStart(TBilanco& c) {
    c.PendingEvent.clear();
    c.Session->TrayIcon->SetVisible(false);
    return 0;
}

}  // namespace

int32_t TBilanco::MethReceiveGoods(const TMethodParams& p) {
    const uint16_t first = uint16_t(p.Values[0]);
    const uint16_t count = uint16_t(p.Values[1]);
    const uint8_t mask = EffectiveMask(uint8_t(p.Values[2]), partMain | partLines | partTotal, InfoLineCount);
    if (count == 0) return 0;
    if (!PendingEvent.empty()) return 0;
    if (!CheckPortOpen()) return 0;
    if (mask == 0) return 0;
    RequestedParts = mask;
    RemainingParts = 0;
    PendingEvent = "ReceiveGoodsEnd";
    InfoLineNumber = 0;
    TransferLineCount = InfoLineCount;
    ClearGoodsList();
    ClearCurrentGoods();
    GoodsCursor = TransferPosition = first;
    GoodsLeft = count;
    PostMessageA(MainThreadQueue::AppWindow(), WM_SAVEHOSTWINDOW, 0, 0);
    // The line first: the icon's requests only queue, and the shell's work follows the start.
    const bool started = ReceiveStep();
    ShowProgress(*this, 1, count);
    return started ? 1 : AbandonStart(*this);
}

bool TBilanco::ReceiveStep() {
    if (RemainingParts == 0) {
        auto entry = std::make_unique<TGoodsRec>();
        entry->Number = uint16_t(TransferPosition);
        Step.GoodsNumber = entry->Number;
        Session->GoodsList->push_back(std::move(entry));
        RemainingParts = RequestedParts;
    }
    TGoodsRec& entry = *Session->GoodsList->back();
    Step.Command = cmdReadGoods;
    uint8_t* buffer = nullptr;
    if (RemainingParts & partMain) {
        Step.SubCode = subGoodsData;
        buffer = Bytes(&entry.Main);
        RemainingParts &= uint8_t(~partMain);
    } else if (RemainingParts & partLines) {
        ++InfoLineNumber;
        Step.SubCode = InfoLineNumber;
        buffer = Bytes(&InfoLineBuffer.Line);
        if (InfoLineNumber >= TransferLineCount) RemainingParts &= uint8_t(~partLines);
    } else {
        Step.SubCode = subGoodsTotal;
        buffer = Bytes(&entry.Total);
        RemainingParts &= uint8_t(~partTotal);
    }
    return StartStep(buffer, [this] { ReceiveStepDone(); });
}

void TBilanco::ReceiveStepDone() {
    if (Step.SubCode <= MaxInfoLines) {
        Session->GoodsList->back()->Lines.emplace_back(InfoLineBuffer.Line.Text, InfoLineWidth);
        if (InfoLineNumber >= TransferLineCount) InfoLineNumber = 0;
    }
    bool started = true;
    if (RemainingParts != 0) {
        started = ReceiveStep();
    } else {
        const int32_t received = int32_t(Session->GoodsList->size());
        --GoodsLeft;
        if (GoodsLeft > 0) {
            GoodsCursor = ++TransferPosition;
            started = ReceiveStep();  // the next exchange runs before the icon is touched
            Session->TrayIcon->SetPosition(received);
        } else {
            Session->TrayIcon->SetPosition(received);
            ClearCurrentGoods();
            FinishOperation(std::to_string(Session->GoodsList->size()));
        }
    }
    if (!started) ExchangeFailed();  // a chain that cannot go on must still end
}

int32_t TBilanco::MethSendGoods(const TMethodParams& p) {
    const uint8_t mask = EffectiveMask(uint8_t(p.Values[0]), partMain | partLines, InfoLineCount);
    if (!PendingEvent.empty()) return 0;
    if (Session->GoodsList->empty()) return 0;
    if (!CheckPortOpen()) return 0;
    if (mask == 0) return 0;
    RequestedParts = mask;
    RemainingParts = 0;
    PendingEvent = "SendGoodsEnd";
    InfoLineNumber = 0;
    TransferLineCount = InfoLineCount;
    GoodsCursor = TransferPosition = 0;
    PostMessageA(MainThreadQueue::AppWindow(), WM_SAVEHOSTWINDOW, 0, 0);
    const bool started = SendStep();
    ShowProgress(*this, 0, int32_t(Session->GoodsList->size()) - 1);
    return started ? 1 : AbandonStart(*this);
}

bool TBilanco::SendStep() {
    TGoodsRec& entry = *(*Session->GoodsList)[size_t(TransferPosition)];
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
        InfoLineBuffer = TInfoLineBuffer{};
        if (entry.Lines.size() >= InfoLineNumber) {
            const std::string& line = entry.Lines[InfoLineNumber - 1];
            size_t n = strnlen(line.data(), std::min<size_t>(line.size(), InfoLineWidth));
            std::memcpy(InfoLineBuffer.Line.Text, line.data(), n);
        }
        Step.SubCode = InfoLineNumber;
        buffer = Bytes(&InfoLineBuffer.Line);
        if (InfoLineNumber >= TransferLineCount) RemainingParts &= uint8_t(~partLines);
    }
    return StartStep(buffer, [this] { SendStepDone(); });
}

void TBilanco::SendStepDone() {
    if (Step.SubCode <= MaxInfoLines && InfoLineNumber >= TransferLineCount) InfoLineNumber = 0;
    bool started = true;
    if (RemainingParts != 0) {
        started = SendStep();
    } else {
        const int32_t sent = TransferPosition;
        GoodsCursor = ++TransferPosition;
        if (TransferPosition <= int32_t(Session->GoodsList->size()) - 1) {
            started = SendStep();  // the next exchange runs before the icon is touched
            Session->TrayIcon->SetPosition(sent);
        } else {
            Session->TrayIcon->SetPosition(sent);
            FinishOperation(std::to_string(Session->GoodsList->size()));
        }
    }
    if (!started) ExchangeFailed();
}
