/*
 * Runs a goods transfer as a chain of exchanges, one part of one entry at a time. Begin resets the
 * walk and has Step set up the first exchange; Next then books what has completed and calls Step
 * again until no goods are left. Step clears a part's bit in RemainingParts as it sets that part
 * up, so zero means the entry's last exchange is set, and the following Step opens a new entry.
 * Main records and totals travel directly in the entry, lines through one shared buffer.
 */
#include "TransferWalker.h"
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include "CommandTable.h"

namespace {
uint8_t* Bytes(void* record) { return static_cast<uint8_t*>(record); }
}  // namespace

// Needs at least one entry to transfer: Step sets up an exchange at once, and GoodsLeft is tested
// only after it has been decremented.
void TTransferWalker::Begin(TTransferDirection direction, uint8_t mask, uint8_t lineCount, uint16_t first,
                            uint16_t count, TExchangeRequest& request, uint8_t*& record) {
    Way = direction;
    RequestedParts = mask;
    RemainingParts = 0;
    LineCount = lineCount;
    LineNumber = 0;
    const bool receive = Way == TTransferDirection::Receive;
    EntryPosition = receive ? first : 0;
    List = Data.Session->GoodsList.get();
    GoodsLeft = receive ? count : uint16_t(List->size());
    ProgressValue = receive ? 1 : 0;
    CursorValue = EntryPosition;
    Data.GoodsCursor = EntryPosition;
    // Takes over the caller's scale number, which Step leaves alone.
    Exchange = request;
    Exchange.Command = receive ? cmdReadGoods : cmdWriteGoods;
    Step(record);
    request = Exchange;
}

void TTransferWalker::Step(uint8_t*& record) {
    TGoodsList& list = *List;
    const bool receive = Way == TTransferDirection::Receive;
    if (RemainingParts == 0) {  // the entry begins
        if (receive) {
            auto entry = std::make_unique<TGoodsRec>();
            entry->Number = uint16_t(EntryPosition);
            list.push_back(std::move(entry));
        }
        Exchange.GoodsNumber = list[receive ? list.size() - 1 : size_t(EntryPosition)]->Number;
        RemainingParts = RequestedParts;
    }
    TGoodsRec& entry = *list[receive ? list.size() - 1 : size_t(EntryPosition)];
    if (RemainingParts & partMain) {
        Exchange.SubCode = subGoodsData;
        record = Bytes(&entry.Main);
        RemainingParts &= uint8_t(~partMain);
    } else if (RemainingParts & partLines) {
        ++LineNumber;
        Exchange.SubCode = LineNumber;
        if (!receive) {
            // A line the entry lacks goes out zero-filled; one beyond the count not at all.
            Data.InfoLineBuffer = TInfoLineBuffer{};
            if (entry.Lines.size() >= LineNumber) {
                const std::string& line = entry.Lines[LineNumber - 1];
                // A stored line may hold zero bytes or be shorter than the field, so both limits
                // apply: "ABC" followed by 45 zeros gives n = 3.
                const size_t n = strnlen(line.data(), std::min<size_t>(line.size(), InfoLineWidth));
                std::memcpy(Data.InfoLineBuffer.Line.Text, line.data(), n);
            }
        }
        record = Bytes(&Data.InfoLineBuffer.Line);
        // The bit stays set until the last line: with LineCount 3, three Steps in a row come here.
        if (LineNumber >= LineCount) RemainingParts &= uint8_t(~partLines);
    } else {  // the total weight: a receive's only
        Exchange.SubCode = subGoodsTotal;
        record = Bytes(&entry.Total);
        RemainingParts &= uint8_t(~partTotal);
    }
}

bool TTransferWalker::Next(TExchangeRequest& request, uint8_t*& record, bool& progressed) {
    TGoodsList& list = *List;
    const bool receive = Way == TTransferDirection::Receive;
    if (Exchange.SubCode <= subInfoLineLast) {
        // Must precede Step, which may hand out the same buffer again. The explicit length keeps
        // zero bytes.
        if (receive) list.back()->Lines.emplace_back(Data.InfoLineBuffer.Line.Text, InfoLineWidth);
        if (LineNumber >= LineCount) LineNumber = 0;
    }
    // НомерВесов is read as each exchange starts, as for every operation (its property is
    // written under the data lock).
    Exchange.ScaleNumber = Data.ScaleNumber;
    if (RemainingParts == 0) {  // the entry is complete
        progressed = true;
        --GoodsLeft;
        // Sending three entries shows 0, 1, 2 while the cursor goes 1, 2, 3; receiving two from
        // number 5 shows 1, 2 and leaves the cursor at 6.
        ProgressValue = receive ? int32_t(list.size()) : EntryPosition;
        if (GoodsLeft == 0) {
            if (!receive) CursorValue = ++EntryPosition;  // a send's cursor ends past the list
            return false;
        }
        CursorValue = ++EntryPosition;
    }
    Step(record);
    request = Exchange;
    return true;
}
