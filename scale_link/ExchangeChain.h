// The values an exchange carries between the main thread and the exchange thread, and the chain:
// a run of exchanges that the exchange thread runs one after another, with no trip to the main
// thread between them (a goods transfer). Pure: no Win32.
//
// Threading contract: nothing here points into the caller's data. A request carries a copy of
// the record it sends; an end carries the bytes that came. A chain is handed to the exchange
// thread with its first exchange and is that thread's from then on (it holds copies of what it
// sends); the main thread hears of each completed step as a value (TChainStep).
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>
#include "ExchangeEnd.h"

// One record's bytes: the longest record is 126 bytes, the room 128.
struct TRecordBytes {
    static constexpr uint32_t Capacity = 128;
    uint16_t Length = 0;
    uint8_t Bytes[Capacity]{};

    // A copy of the first length bytes at data (at most Capacity).
    static TRecordBytes Of(const void* data, uint32_t length) {
        TRecordBytes record;
        record.Length = uint16_t(length < Capacity ? length : Capacity);
        std::memcpy(record.Bytes, data, record.Length);
        return record;
    }
    // Copies the bytes into the length bytes at data (no more than it holds).
    void CopyTo(void* data, uint32_t length) const { std::memcpy(data, Bytes, Length < length ? Length : length); }
};

// A completed exchange of a chain, as the main thread hears of it: its request and, for a read,
// the record that came.
struct TChainStep {
    TExchangeRequest Request;
    TRecordBytes Received;
    bool EntryEnded = false;  // the chain's unit (a goods entry) is complete with this step
};

class TExchangeChain {
public:
    virtual ~TExchangeChain() = default;
    // The exchange that has just completed was the chain's: true, with the next exchange's
    // request and the record it sends (a write) set, or false when the chain is complete. The
    // request holds the last one's on entry. entryEnded: set true when the completed step ended
    // one of the chain's units (the main thread is told with it, and hears of progress then).
    virtual bool Next(TExchangeRequest& request, TRecordBytes& send, bool& entryEnded) = 0;
};

// What the main thread has not heard of yet of a chain: its completed steps, in order, and,
// when a close stopped it between two exchanges, the request it had set up next (that step
// never ran; it counts as the one the close cut).
struct TChainReport {
    std::vector<TChainStep> Steps;
    bool NextSet = false;
    TExchangeRequest Next;
};

// How an exchange ended, handed to the main thread.
struct TExchangeResult {
    bool Complete = false;
    TExchangeEnd End;
    // A single read: the bytes that came, a record cut short included (none of a record that
    // may be shifted by a byte). A chain: those of its last exchange.
    TRecordBytes Received;
    TChainReport Chain;  // a chain: what the main thread has not heard of yet
};

// One exchange, as the caller describes it: a value, taken whole by StartExchange.
struct TScaleExchange {
    TExchangeRequest Request;  // HasData false: no record (a read phase is drained, a write fails)
    TRecordBytes Record;       // a write: the bytes to send, copied as the exchange starts
    // Null: a single exchange. Otherwise the first of a chain, which the exchange thread owns
    // from the start on: it runs the chain's exchanges one after another, and the end follows
    // once the chain is complete or any of its exchanges fails.
    std::unique_ptr<TExchangeChain> Chain;
};

// The main thread's end of an exchange: what it hears of the exchanges it starts. Called on the
// main thread only, from the call queue (never inside StartExchange).
class IExchangeSink {
public:
    // A chain has progressed: its steps since the last report (at most every 50 ms, while the
    // line is busy with a record). Always before the chain's end.
    virtual void ChainProgressed(TChainReport report) = 0;
    // The exchange (a chain: the whole chain) has ended, complete or not.
    virtual void ExchangeEnded(TExchangeResult result) = 0;

protected:
    ~IExchangeSink() = default;
};
