// Closing the port while other components' handlers run inside the close's wait: the component
// is made coherent before the wait (see Operations.h), and ends its operation exactly once.
#include "Operations.h"
#include "GoodsListMethods.h"
#include "GoodsListRoutines.h"
#include "ScaleComPort.h"

namespace {

// Counts a close for the length of its wait; the outermost one, once over, lets go of what a
// Done inside it retired.
class TCloseScope {
public:
    TCloseScope(int& depth, std::vector<std::unique_ptr<TSession>>& retired) : Depth(depth), Retired(retired) {
        ++Depth;
    }
    ~TCloseScope() {
        if (--Depth > 0) return;
        // The old thread has ended (or runs no handler and touches no record any more): what
        // it could write into may go now.
        std::vector<std::unique_ptr<TSession>> retired = std::move(Retired);
        for (std::unique_ptr<TSession>& session : retired)
            if (session) ClearGoodsList(session->GoodsList.get());
    }
    TCloseScope(const TCloseScope&) = delete;
    TCloseScope& operator=(const TCloseScope&) = delete;

private:
    int& Depth;
    std::vector<std::unique_ptr<TSession>>& Retired;
};

}  // namespace

void TOperations::OperationBegun() {
    ++OperationNumber;
    OperationStopped = false;
    ExchangeUnderWay = false;
}

void TOperations::EndOrphanedOperation() {
    // The exchange's own handler ends the operation, inside the close or later.
    if (ExchangeUnderWay) return;
    if (Pending != TPending::None && !InsideEndEvent && Data.Session) ExchangeFailed();
}

void TOperations::ClosePortAndEnd() {
    if (!Data.Session) return;
    // Held here: a handler inside the wait may run Done, which lets go of the member.
    std::shared_ptr<TScaleComPort> port = Data.Session->Port;
    if (!port->Active) {
        // Nested in a close under way (or simply closed): that close ends what is pending.
        EndOrphanedOperation();
        return;
    }
    const uint32_t closing = OperationNumber;
    if (Pending != TPending::None && !InsideEndEvent) OperationStopped = true;
    {
        TCloseScope scope(CloseDepth, Retired);
        DeviceMayBeHeld = true;
        try {
            port->SetActive(false);
        } catch (...) {}
        // The thread has ended, or was left to itself and runs no handler of ours: the
        // exchange it had (of the operation pending at the start) will end nothing.
        if (OperationNumber == closing) ExchangeUnderWay = false;
        DeviceMayBeHeld = false;
    }
    EndOrphanedOperation();
}

void TOperations::ClosePortForDone() {
    ClosePortAndEnd();
    if (Pending == TPending::None || InsideEndEvent || !Data.Session || !ExchangeUnderWay) return;
    // Inside an outer close's wait, with the exchange still on the line: end the operation now,
    // while the host's references are here; the list goes with the retired session.
    RecordFailure();
    ClearCurrentGoods(Data);
    FinishOperation("-1");
}

void TOperations::RetireSession(std::unique_ptr<TSession> session) { Retired.push_back(std::move(session)); }
