// The one walk of a goods transfer, receive and send alike: which exchange comes next, and what
// each completed exchange leaves behind. The direction is the difference: a receive makes each
// entry as it begins and keeps the information lines as they arrive; a send takes the entries
// of the list in order and fills the line buffer from them. For every entry the exchanges run
// main record, information lines 1..the line count, total weight (receive only), as the mask
// asks.
//
// Threading contract: Begin runs on the main thread before the chain's first exchange; Next on
// the exchange thread under the data lock (ExchangeChain.h), touching only the list the walk
// began on, the line buffer and the scale number (all under that lock), and its own fields; the
// views on the main thread (Progress and Cursor at any time, the others under the data lock).
// The walk keeps its own position and line count, so browsing or a label-format change during a
// transfer cannot move it.
#pragma once
#include <atomic>
#include <cstdint>
#include "ComponentData.h"
#include "ExchangeChain.h"

enum class TTransferDirection : uint8_t { Receive, Send };

class TTransferWalker : public TExchangeChain {
public:
    explicit TTransferWalker(TComponentData& data) : Data(data) {}
    TTransferWalker(const TTransferWalker&) = delete;
    TTransferWalker& operator=(const TTransferWalker&) = delete;

    // A new walk over the parts in mask with lineCount lines per entry: a receive of the goods
    // numbers first, first + 1, ... (count of them, into the emptied list), or a send of the whole
    // list. Sets the first exchange's command, goods number and sub-record (the scale number is
    // the caller's) and its record buffer.
    void Begin(TTransferDirection direction, uint8_t mask, uint8_t lineCount, uint16_t first, uint16_t count,
               TExchangeRequest& request, uint8_t*& record);

    // The exchange request set last has completed: keep what it brought, then the next one.
    bool Next(TExchangeRequest& request, uint8_t*& record, bool& progressed) override;

    TTransferDirection Direction() const { return Way; }
    // The icon's position after the last entry that ended: entries received so far, or the
    // index of the entry sent last.
    int32_t Progress() const { return ProgressValue.load(); }
    // Where the transfer puts the browsing cursor (GoodsCursor): the main thread copies it as it
    // hears of the progress, so the exchange thread never writes the script's cursor.
    int32_t Cursor() const { return CursorValue.load(); }

    // Where the walk stands, for the failure record: the exchange set last, the parts of the
    // current entry not yet set up, and the entries not yet begun (receive: the current one too).
    const TExchangeRequest& Current() const { return Exchange; }
    uint8_t Requested() const { return RequestedParts; }
    uint8_t Remaining() const { return RemainingParts; }
    uint16_t Left() const { return GoodsLeft; }
    int32_t Position() const { return EntryPosition; }

private:
    // Sets up the next exchange of the current entry (a new entry when none is under way).
    void Step(uint8_t*& record);

    TComponentData& Data;
    // The list the walk began on: a Done inside a close's wait keeps it until the wait is over,
    // while the component's session may already be gone.
    TGoodsList* List = nullptr;
    TTransferDirection Way = TTransferDirection::Receive;
    TExchangeRequest Exchange;
    uint8_t RequestedParts = 0;
    uint8_t RemainingParts = 0;
    uint8_t LineCount = 0;
    uint8_t LineNumber = 0;
    uint16_t GoodsLeft = 0;
    int32_t EntryPosition = 0;  // receive: the goods number; send: the index in the list
    std::atomic<int32_t> ProgressValue{0};
    std::atomic<int32_t> CursorValue{0};
};
