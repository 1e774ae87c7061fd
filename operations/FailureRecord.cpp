// Why the pending operation failed and, for a goods transfer, where it stopped: kept for the
// diagnostics interface before ExchangeFailed clears the goods list.
#include "FailureRecord.h"
#include <cstring>
#include "CommandTable.h"
#include "ScaleComPort.h"
#include "Operations.h"

static_assert(uint8_t(TExchangeCause::ByteAfterEnd) == bcByteAfterEnd, "the causes are numbered alike");
static_assert(uint8_t(TExchangeState::AwaitEnd) == bsEnd, "the steps are the machine's states");

TBilancoExchangeEnd ExchangeEndRecord(const TExchangeEnd& end, uint32_t sequence) {
    TBilancoExchangeEnd record{};
    record.Size = sizeof(record);
    record.Sequence = sequence;
    record.Cause = uint8_t(end.Cause);
    record.Step = uint8_t(end.Step);
    record.Expected = end.Expected;
    record.Came = end.Came;
    record.ScaleNumber = end.Request.ScaleNumber;
    record.Command = end.Request.Command;
    record.SubCode = end.Request.SubCode;
    record.GoodsNumber = end.Request.GoodsNumber;
    record.Length = end.Length;
    record.Received = end.Received;
    record.SilenceMs = end.SilenceMs;
    record.LineErrors = end.LineErrors;
    record.SystemError = end.SystemError;
    return record;
}

void TOperations::RecordFailure(TPending kind) {
    TBilancoFailure failure{};
    failure.Size = sizeof(failure);
    failure.Sequence = LastFailure.Sequence + 1;
    std::strncpy(failure.EventName, EndEventName(kind), sizeof(failure.EventName) - 1);
    // An exchange that failed while the port was open ended this operation; with the port
    // closed, the close cut the chain between two exchanges.
    failure.PortClosed = Data.Session->Port->Active ? 0 : 1;
    const bool receive = kind == TPending::ReceiveGoods;
    const bool send = kind == TPending::SendGoods;
    failure.Operation = receive ? boReceive : send ? boSend : boSingle;
    // Under the lock the exchange thread notes its chain's steps under.
    TLock lock(*Data.Session->DataLock);
    failure.Exchange = ExchangeEndRecord(Data.Session->Port->LastExchange, Data.Session->Port->ExchangesEnded);
    if (receive || send) {
        // With the port closed, the exchange the walk set up last never ran: it counts as the
        // failed one all the same.
        const TExchangeRequest& step = Walker.Current();
        const uint8_t current = PartOfSubCode(step.SubCode);
        failure.SubCode = step.SubCode;
        failure.GoodsNumber = step.GoodsNumber;
        // The parts of the stopped entry that ended; the failed exchange's part did not.
        failure.EntryParts = uint8_t(Walker.Requested() & ~Walker.Remaining() & ~current);
        if (receive) {
            // The stopped entry is the list's last; the entries left still count it.
            const uint32_t held = uint32_t(Data.Session->GoodsList->size());
            failure.EntryIndex = held > 0 ? held - 1 : 0;
            failure.EntriesDone = failure.EntryIndex;
            failure.EntriesTotal = failure.EntryIndex + Walker.Left();
        } else {
            failure.EntryIndex = uint32_t(Walker.Position());
            failure.EntriesDone = uint32_t(Walker.Position());
            failure.EntriesTotal = uint32_t(Data.Session->GoodsList->size());
        }
    }
    LastFailure = failure;
}
