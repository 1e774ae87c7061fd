// The asynchronous operations a script starts: one pending operation at a time, each ended by
// exactly one external event; the single exchanges, the goods transfers, and the port and
// key-table methods. Each method answers the value its method-table row gives the script.
//
// Main thread only: the methods, and the port's word of each exchange (IExchangeSink, through
// the main-thread call queue). An exchange takes a copy of what it sends and hands back what
// came, which is applied here to the component's data: no other thread touches it. A goods
// transfer's exchanges follow each other on the exchange thread as a plan (TransferPlan.h);
// the main thread applies its reported steps to the goods list (TransferProgress.h), and counts
// the whole chain as one exchange under way.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "BilancoDiagnostics.h"
#include "ComponentData.h"
#include "ComponentHost.h"
#include "ExchangeEnd.h"
#include "OperationMachine.h"
#include "PendingKinds.h"
#include "ExchangeChain.h"
#include "TransferProgress.h"

class TOperations : private IExchangeSink {
public:
    TOperations(TComponentData& data, TComponentHost& host) : Data(data), Host(host) {}
    TOperations(const TOperations&) = delete;
    TOperations& operator=(const TOperations&) = delete;

    // What Init starts from: no operation pending, no end event with the host, Done not begun.
    void Reset();

    int32_t OpenPort(int32_t portNumber);                               // ОткрытьПорт
    int32_t OpenPort(const std::string& portName);                      // ОткрытьПорт("rfc2217://…")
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
    bool TransferPending() const { return TransferRunning(Machine.State()); }

    // ---- Closing. A close of the port (ЗакрытьПорт, and Done's) waits for the
    // exchange thread and serves the call queue meanwhile: other components' handlers, and the
    // script in them, run inside that wait and may call this component again. Before the wait
    // the component says "closing": a reopen is refused while the old thread may still hold its
    // device, and a nested close returns at once (OperationMachine.h decides each answer).

    // Closes the port (does nothing on a closed one), then ends an operation that the close
    // left pending with no exchange to end it: the way every failure ends.
    void ClosePortAndEnd();
    // Done begins: a reopen from inside the event that Done's close raises would be torn down
    // again at once, so it is refused until the next Init.
    void BeginDone() { Machine.Apply(TOperationEvent::DoneBegins); }
    // Done's close: as ClosePortAndEnd, and an operation whose exchange is still under way in an
    // outer close's wait is ended at once (its end will not reach us: Done drops the sink).
    void ClosePortForDone();
    // True while a close of this component's port waits for its exchange thread.
    bool Closing() const { return Machine.State().CloseDepth > 0; }
    // The port's word of this component's exchanges comes here: Init binds it, Done unbinds it.
    IExchangeSink& Sink() { return *this; }

    // The last failed operation, for IBilancoDiagnostics.
    TBilancoFailure LastFailure{};

private:
    // Does what a step of the machine asks, in the order of its action bits.
    void Carry(const TOperationStep& step);
    // The port's word: a transfer's steps so far, and the end of the operation's exchange (a
    // transfer: its chain).
    void ChainProgressed(TChainReport report) override;
    void ExchangeEnded(TExchangeResult result) override;
    // What a completed operation of this kind leaves behind; its end event's data.
    std::string Complete(TPending kind);
    // Sends the end event of kind with data; idle again once the host has returned.
    void SendEndEvent(TPending kind, const std::string& data);

    bool CheckPortOpen();
    // ОткрытьПорт's one way, the port opened by open.
    template <class TOpen> int32_t OpenPortWith(TOpen open);
    // The start's checks have passed: the operation of this kind is pending.
    void Begin(TPending kind);
    // Starts the single exchange of this kind (its command from the table in PendingKinds.cpp)
    // on the component's record of size bytes: a write sends a copy of it, a read's bytes go
    // into it as the exchange ends.
    int32_t StartSingle(TPending kind, void* record, uint32_t size);
    // Starts the exchange (for the pending operation).
    bool StartStep(TScaleExchange exchange);
    // A transfer's steps have come (main thread): the list, the cursor and the icon follow.
    void TransferProgressed(const TChainReport& report);
    void ShowProgress(int32_t min, int32_t max);
    int32_t AbandonStart();
    // Keeps why the operation of this kind failed (FailureRecord.cpp), before the lists it
    // describes are cleared.
    void RecordFailure(TPending kind);

    TComponentData& Data;
    TComponentHost& Host;

    // The operation's life: what is pending, Done, the end event, the closes (see
    // OperationMachine.h).
    TOperationMachine Machine;
    // The source the pending operation's end event carries: ИсточникСобытий as it started.
    std::string PendingSource;
    // The exchange the operation under way runs now (or ran last): its own record of its step.
    TExchangeRequest Step;
    // A single read: the component's record its bytes go into (one of TComponentData's).
    void* ReadInto = nullptr;
    uint32_t ReadSize = 0;
    // The goods transfer as the main thread follows it (see above).
    TTransferProgress Transfer;
};
