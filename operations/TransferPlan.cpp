/*
 * Orders the exchanges of a goods transfer, entry after entry. Receive or Send fills the plan and
 * runs Step once, so the first request and record are ready before Next is called. A call to Next
 * means the exchange set up last has completed: it closes the entry when no parts remain, then has
 * Step prepare the following exchange. RemainingParts links the two, zero meaning that no entry is
 * under way.
 */
#include "TransferPlan.h"
#include <algorithm>
#include <cstring>
#include "CommandTable.h"

TTransferPlan::TTransferPlan(TTransferDirection way, uint8_t scaleNumber, uint8_t mask, uint8_t lineCount)
    : Way(way), RequestedParts(mask), LineCount(lineCount) {
    Exchange.ScaleNumber = scaleNumber;
    Exchange.Command = way == TTransferDirection::Receive ? cmdReadGoods : cmdWriteGoods;
}

TTransferPlan TTransferPlan::Receive(uint8_t scaleNumber, uint8_t mask, uint8_t lineCount, uint16_t first,
                                     uint16_t count) {
    TTransferPlan plan(TTransferDirection::Receive, scaleNumber, mask, lineCount);
    plan.EntryPosition = first;
    plan.GoodsLeft = count;
    plan.Step();
    return plan;
}

TTransferPlan TTransferPlan::Send(uint8_t scaleNumber, uint8_t mask, uint8_t lineCount, const TGoodsList& list) {
    // The total weight is the scale's to keep: a send never writes it.
    TTransferPlan plan(TTransferDirection::Send, scaleNumber, uint8_t(mask & ~partTotal), lineCount);
    plan.Entries.reserve(list.size());
    for (const auto& entry : list)
        plan.Entries.push_back({entry->Number, entry->Main, entry->Lines});
    plan.GoodsLeft = uint16_t(list.size());
    plan.Step();
    return plan;
}

// A part's bit is cleared when its last exchange is set up, not when that completes, so Next finds
// zero once the entry's final exchange is over.
void TTransferPlan::Step() {
    const bool receive = Way == TTransferDirection::Receive;
    if (RemainingParts == 0) {  // the entry begins
        Exchange.GoodsNumber = receive ? uint16_t(EntryPosition) : Entries[EntryPosition].Number;
        RemainingParts = RequestedParts;
    }
    Record = TRecordBytes{};
    if (RemainingParts & partMain) {
        Exchange.SubCode = subGoodsData;
        if (!receive) Record = TRecordBytes::Of(&Entries[EntryPosition].Main, sizeof(TGoodsData));
        RemainingParts &= uint8_t(~partMain);
    } else if (RemainingParts & partLines) {
        ++LineNumber;
        Exchange.SubCode = LineNumber;
        if (!receive) {
            // A line the entry lacks goes out zero-filled; one beyond the count not at all.
            TInfoLine line{};
            const std::vector<std::string>& lines = Entries[EntryPosition].Lines;
            if (lines.size() >= LineNumber) {
                const std::string& text = lines[LineNumber - 1];
                // Copies up to the first zero byte, at most 48 bytes; a full-width line goes out
                // without a terminating zero.
                std::memcpy(line.Text, text.data(), strnlen(text.data(), std::min<size_t>(text.size(), InfoLineWidth)));
            }
            Record = TRecordBytes::Of(&line, sizeof(line));
        }
        if (LineNumber >= LineCount) RemainingParts &= uint8_t(~partLines);
    } else {  // the total weight: a receive's only
        Exchange.SubCode = subGoodsTotal;
        RemainingParts &= uint8_t(~partTotal);
    }
}

bool TTransferPlan::Next(TExchangeRequest& request, TRecordBytes& send, bool& entryEnded) {
    if (Exchange.SubCode <= subInfoLineLast && LineNumber >= LineCount) LineNumber = 0;
    if (RemainingParts == 0) {  // the entry is complete
        // This method sets the flag but does not clear it; that is left to the caller.
        entryEnded = true;
        // The count must start above zero, or this unsigned counter would wrap to 65535.
        --GoodsLeft;
        if (GoodsLeft == 0) return false;
        ++EntryPosition;
    }
    Step();
    request = Exchange;
    send = Record;
    return true;
}
