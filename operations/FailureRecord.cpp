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
    failure.PortClosed = Data.Session->Port->Active() ? 0 : 1;
    const bool receive = kind == TPending::ReceiveGoods;
    const bool send = kind == TPending::SendGoods;
    failure.Operation = receive ? boReceive : send ? boSend : boSingle;
    failure.Exchange = ExchangeEndRecord(Data.Session->Port->LastExchange(), Data.Session->Port->ExchangesEnded());
    if (receive || send) {
        // With the port closed, the exchange the transfer had set up last never ran: it counts
        // as the failed one all the same.
        const TExchangeRequest& step = Transfer.Stand();
        failure.SubCode = step.SubCode;
        failure.GoodsNumber = step.GoodsNumber;
        failure.EntryParts = Transfer.EntryPartsDone();  // the failed exchange's part did not end
        const uint32_t done = Transfer.EntriesDone();
        const uint32_t total = Transfer.EntriesTotal();
        if (receive) {
            // The stopped entry is the one after those received (the last one, when a byte after
            // the last end failed the transfer); the entries left still count it.
            failure.EntryIndex = done < total ? done : (total > 0 ? total - 1 : 0);
            failure.EntriesDone = failure.EntryIndex;
            failure.EntriesTotal = failure.EntryIndex + (total - done);
        } else {
            failure.EntryIndex = done;
            failure.EntriesDone = done;
            failure.EntriesTotal = uint32_t(Data.Session->GoodsList->size());
        }
    }
    LastFailure = failure;
}
