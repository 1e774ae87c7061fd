// A goods transfer as the main thread follows it: the steps the exchange thread reports
// (TChainStep) applied to the component's goods list, and where the transfer stands, for the
// browsing cursor, the icon and the failure record. Pure: the list is the caller's.
//
// A receive adds each entry to the list once all its parts have come, so a script that browses
// during a receive sees whole entries only; a send changes nothing in the list.
#pragma once
#include <cstdint>
#include "ExchangeChain.h"
#include "GoodsList.h"
#include "TransferPlan.h"

class TTransferProgress {
public:
    // A new transfer: count entries (a receive's goods count, a send's list size) and the lines
    // per entry.
    void Begin(TTransferDirection direction, uint8_t lineCount, uint16_t first, uint16_t count,
               const TExchangeRequest& firstExchange);

    // Takes the chain's report: each completed step in order (into list, for a receive), and
    // the step the close cut, when there is one.
    void Apply(const TChainReport& report, TGoodsList& list);
    // The exchange that failed (the transfer stands at it).
    void Failed(const TExchangeRequest& request) { Current = request; }

    TTransferDirection Direction() const { return Way; }
    // The icon's position: entries received so far, or the index of the entry sent last.
    int32_t Progress() const;
    // Where the transfer puts the browsing cursor: a receive's entry under way (its last one at
    // the end), a send's next entry (past the list at the end).
    int32_t Cursor() const;

    // For the failure record: the exchange the transfer stands at, the parts of its entry that
    // ended, the entries that ended and all the transfer's entries.
    const TExchangeRequest& Stand() const { return Current; }
    uint8_t EntryPartsDone() const { return PartsDone; }
    uint32_t EntriesDone() const { return Done; }
    uint32_t EntriesTotal() const { return Count; }

private:
    void ApplyStep(const TChainStep& step, TGoodsList& list);

    TTransferDirection Way = TTransferDirection::Receive;
    uint8_t LineCount = 0;
    uint16_t First = 0;
    uint16_t Count = 0;
    uint32_t Done = 0;
    uint8_t PartsDone = 0;
    TExchangeRequest Current;
    TGoodsRec Entry;  // a receive's entry under way
};
