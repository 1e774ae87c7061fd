// A goods transfer as the exchange thread runs it: which exchange comes next, and the records a
// send writes. Made on the main thread when the transfer starts, then the exchange thread's
// (ExchangeChain.h): a send copies the entries it writes, a receive lists its steps, so the
// plan reaches nothing of the component's. For every entry the exchanges run main record,
// information lines 1..the line count, total weight (receive only), as the mask asks. Pure.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "ExchangeChain.h"
#include "GoodsList.h"

enum class TTransferDirection : uint8_t { Receive, Send };

// What a send writes of one entry.
struct TSendEntry {
    uint16_t Number = 0;
    TGoodsData Main{};
    std::vector<std::string> Lines;
};

class TTransferPlan : public TExchangeChain {
public:
    // A receive of the goods numbers first, first + 1, ... (count of them) from the scale at
    // scaleNumber, the parts in mask with lineCount lines per entry; count > 0, mask not empty.
    static TTransferPlan Receive(uint8_t scaleNumber, uint8_t mask, uint8_t lineCount, uint16_t first, uint16_t count);
    // A send of these entries (not empty), copied now; never their total weight.
    static TTransferPlan Send(uint8_t scaleNumber, uint8_t mask, uint8_t lineCount, const TGoodsList& list);

    // The first exchange: its request and the record it writes.
    const TExchangeRequest& First() const { return Exchange; }
    const TRecordBytes& FirstRecord() const { return Record; }

    bool Next(TExchangeRequest& request, TRecordBytes& send, bool& entryEnded) override;

private:
    TTransferPlan(TTransferDirection way, uint8_t scaleNumber, uint8_t mask, uint8_t lineCount);
    // Sets up the next exchange of the current entry (a new entry when none is under way).
    void Step();

    TTransferDirection Way;
    std::vector<TSendEntry> Entries;  // a send's
    TExchangeRequest Exchange;
    TRecordBytes Record;
    uint8_t RequestedParts;
    uint8_t RemainingParts = 0;
    uint8_t LineCount;
    uint8_t LineNumber = 0;
    uint16_t GoodsLeft = 0;
    uint32_t EntryPosition = 0;  // receive: the goods number; send: the index in Entries
};
