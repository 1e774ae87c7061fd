/*
 * Follows a transfer by replaying the steps reported to it. Begin resets the state, then Apply
 * takes each step in order, gathering received parts in Entry until the step that ends the entry
 * moves it into the list. Progress and Cursor are derived from the count of ended entries alone.
 */
#include "TransferProgress.h"
#include <memory>
#include <string>
#include "CommandTable.h"

void TTransferProgress::Begin(TTransferDirection direction, uint8_t lineCount, uint16_t first,
                              uint16_t count, const TExchangeRequest& firstExchange) {
    Way = direction;
    LineCount = lineCount;
    First = direction == TTransferDirection::Receive ? first : 0;
    Count = count;
    Done = 0;
    PartsDone = 0;
    Current = firstExchange;
    Entry = TGoodsRec{};
}

void TTransferProgress::Apply(const TChainReport& report, TGoodsList& list) {
    for (const TChainStep& step : report.Steps)
        ApplyStep(step, list);
    // Has to come after the steps, because each of them overwrites Current.
    if (report.NextSet) Current = report.Next;
}

void TTransferProgress::ApplyStep(const TChainStep& step, TGoodsList& list) {
    const uint8_t sub = step.Request.SubCode;
    const uint8_t part = PartOfSubCode(sub);
    // Lines count as ended with the entry's last one.
    if (part != partLines || sub >= LineCount) PartsDone |= part;
    if (Way == TTransferDirection::Receive) {
        Entry.Number = step.Request.GoodsNumber;
        if (part == partMain) {
            step.Received.CopyTo(&Entry.Main, sizeof(Entry.Main));
        } else if (part == partTotal) {
            step.Received.CopyTo(&Entry.Total, sizeof(Entry.Total));
        } else {
            // A received line keeps its 48 bytes as they came, zero bytes included.
            TInfoLine line{};
            step.Received.CopyTo(&line, sizeof(line));
            Entry.Lines.emplace_back(line.Text, InfoLineWidth);
        }
    }
    Current = step.Request;
    if (!step.EntryEnded) return;
    if (Way == TTransferDirection::Receive) list.push_back(std::make_unique<TGoodsRec>(std::move(Entry)));
    // The moved-from entry is replaced by a fresh one, so no lines carry over into the next.
    Entry = TGoodsRec{};
    PartsDone = 0;
    ++Done;
}

int32_t TTransferProgress::Progress() const {
    if (Way == TTransferDirection::Receive) return Done == 0 ? 1 : int32_t(Done);
    // After 0, 1, 2 and 3 entries sent this gives 0, 0, 1 and 2.
    return Done == 0 ? 0 : int32_t(Done) - 1;
}

int32_t TTransferProgress::Cursor() const {
    if (Way == TTransferDirection::Send) return int32_t(Done);
    // With First 5 and Count 3 the results run 5, 6, 7 and then stay at 7.
    return int32_t(First) + int32_t(Done < Count ? Done : Count - 1);
}
