// The asynchronous operations a script starts: one pending operation at a time, each ended by
// exactly one external event; the single exchanges, the goods transfers, and the port and
// key-table methods. Each method answers the value its method-table row gives the script.
//
// Main thread only: the methods, and every exchange's handler (the port runs those through the
// main-thread call queue). An operation's step runs on the component's data; the port copies
// the step's request as each exchange starts. The one exception: a goods transfer's exchanges
// follow each other on the exchange thread, which walks the transfer (TransferWalker.h) under
// the data lock; the main thread hears of its progress and of its one end, and counts the
// whole chain as one exchange under way.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "BilancoDiagnostics.h"
#include "ComponentData.h"
#include "ComponentHost.h"
#include "ExchangeEnd.h"
#include "PendingKinds.h"
#include "TransferWalker.h"

class TOperations {
public:
    TOperations(TComponentData& data, TComponentHost& host) : Data(data), Host(host) {}
    TOperations(const TOperations&) = delete;
    TOperations& operator=(const TOperations&) = delete;

    // What Init starts from: no operation pending, no end event with the host, Done not begun.
    void Reset();

    int32_t OpenPort(int32_t portNumber);                               // ОткрытьПорт
    int32_t ClosePort();                                                // ЗакрытьПорт
    int32_t ReceiveGoods(int32_t first, int32_t count, int32_t parts);  // ПринятьТовары
    int32_t SendGoods(int32_t parts);                                   // ОтправитьТовары
    int32_t GetKeys();                                  // ПолучитьПараметрыКлавиатуры
    int32_t SetKeys();                                  // УстановитьПараметрыКлавиатуры
    int32_t GetKeyNumber(int32_t key);                  // ПолучитьНомерНаКлавише
    int32_t SetKeyNumber(int32_t key, int32_t number);  // УстановитьНомерНаКлавише
    int32_t GetLabelFormat();                           // ПолучитьФорматЭтикетки
    int32_t SetLabelFormat();                           // УстановитьФорматЭтикетки
    int32_t GetLabelParams();                           // ПолучитьПараметрыЭтикетки
    int32_t SetLabelParams();                           // УстановитьПараметрыЭтикетки
    int32_t GetCurrentWeight();                         // ПолучитьТекущийВес

    // A goods transfer runs on the goods list (not yet inside its own ending event).
    bool TransferPending() const;

    // ---- Closing. A close of the port (ЗакрытьПорт, and Done's) waits for the
    // exchange thread and serves the call queue meanwhile: other components' handlers, and the
    // script in them, run inside that wait and may call this component again. Before the wait
    // the component says "closing": the operation pending then starts no further exchange, a
    // reopen is refused while the old thread may still hold its device, a nested close returns
    // at once, and a nested Done keeps what the old exchange may still write into until the
    // wait is over.

    // Closes the port (does nothing on a closed one), then ends an operation that the close
    // left pending with no exchange to end it: the way every failure ends.
    void ClosePortAndEnd();
    // Done's close: as ClosePortAndEnd, and an operation whose exchange is still under way in an
    // outer close's wait is ended at once (its handler will not run: Done drops it), without
    // touching the list that exchange may be writing into.
    void ClosePortForDone();
    // True while a close of this component's port waits for its exchange thread.
    bool Closing() const { return CloseDepth > 0; }
    // Done inside a close's wait: what the session holds (the goods entries, the data lock the
    // old thread copies under) goes only when the outermost wait is over.
    void RetireSession(std::unique_ptr<TSession> session);

    // True from the start of Done until the next Init: a reopen from inside the event that
    // Done's close raises would be torn down again at once, so it is refused.
    bool DoneStarted = false;
    // The last failed operation, for IBilancoDiagnostics.
    TBilancoFailure LastFailure{};

private:
    friend class TEndEventScope;

    bool CheckPortOpen();
    void FinishOperation(const std::string& data);
    void ExchangeFailed();
    void SingleExchangeDone();
    // Starts the single exchange of this kind (its command from the table in Operations.cpp),
    // with its record.
    int32_t StartSingle(TPending kind, void* record);
    // Starts Step with record as its buffer; every step's failure ends the operation. chain:
    // the transfer's walk, which the exchange thread goes on with, its progress shown by
    // onProgress; null for a single exchange.
    bool StartStep(uint8_t* record, std::function<void()> onComplete, TExchangeChain* chain = nullptr,
                   std::function<void()> onProgress = nullptr);
    // Starts the transfer the walker has begun, its first exchange with record as the buffer.
    bool StartTransfer(uint8_t* record);
    // The transfer's chain is complete (main thread).
    void TransferDone();
    void ShowProgress(int32_t min, int32_t max);
    int32_t AbandonStart();
    // Keeps why the pending operation failed (FailureRecord.cpp), before ExchangeFailed clears
    // the list it describes.
    void RecordFailure();

    TComponentData& Data;
    TComponentHost& Host;

    TPending Pending = TPending::None;
    // The source the pending operation's end event carries: ИсточникСобытий as it started.
    std::string PendingSource;
    // The exchange the operation under way runs now (or ran last): its own record of its step.
    TExchangeRequest Step;
    // The goods transfer's walk: its steps run on the exchange thread (see above).
    TTransferWalker Walker{Data};
    // True while FinishOperation's end event is with the host: a close from inside the event
    // handler must not end the operation a second time.
    bool InsideEndEvent = false;

    // Called by every start that has set Pending: a new operation, not yet stopped.
    void OperationBegun();
    // End the pending operation with "-1" unless its exchange will still end it.
    void EndOrphanedOperation();
    // Counts the operations begun, so a close knows whether the one pending after its wait is
    // the one that was pending before it.
    uint32_t OperationNumber = 0;
    // The pending operation was pending when a close began: it starts no further exchange.
    bool OperationStopped = false;
    // The operation's last exchange (a transfer: its chain) has been started and its handler
    // has not run yet: the exchange thread may still write into its record.
    bool ExchangeUnderWay = false;
    // Closes under way (a close's wait may run a nested one).
    int CloseDepth = 0;
    // The closing port's old thread may still hold the device: set as a close begins, cleared
    // when that thread runs its handler (it lets go of the device first) or has ended.
    bool DeviceMayBeHeld = false;
    std::vector<std::unique_ptr<TSession>> Retired;
};
