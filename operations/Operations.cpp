// The operation framework: one pending operation at a time, each ending with exactly one
// external event; the seven single exchanges; the port and key-table methods.
#include <string>
#include "../addin/AddInLib.h"
#include "../addin/AddInObj.h"
#include "../base/MainThreadQueue.h"
#include "../scale_link/CommandTable.h"
#include "../scale_link/ScaleComPort.h"
#include "../tray/TrayIcon.h"
#include "OperationSupport.h"

namespace {

const char* const PortNotOpen = " Не открыт порт.";
const char* const BadKeyNumber = " Недопустимый номер клавиши весов.";

// The single exchanges: the command each sends and the event that ends it.
enum TSingle {
    sgGetKeys,
    sgSetKeys,
    sgGetLabelFormat,
    sgSetLabelFormat,
    sgGetLabelParams,
    sgSetLabelParams,
    sgGetWeight
};
struct TSingleRow {
    uint8_t Command;
    const char* EventName;
};
const TSingleRow SingleTable[] = {
    {cmdGetKeys, "GetKeysEnd"},
    {cmdSetKeys, "SetKeysEnd"},
    {cmdGetLabelFormat, "GetLabelFormatEnd"},
    {cmdSetLabelFormat, "SetLabelFormatEnd"},
    {cmdGetLabelParams, "GetLabelParamsEnd"},
    {cmdSetLabelParams, "SetLabelParamsEnd"},
    {cmdGetWeight, "GetCurrentWeightEnd"},
};

}  // namespace

bool TBilanco::TransferPending() const {
    // Inside the transfer's own ending event no exchange runs any more: the list is the script's.
    return !Finishing && (PendingEvent == "ReceiveGoodsEnd" || PendingEvent == "SendGoodsEnd");
}

bool TBilanco::CheckPortOpen() {
    if (Session->Port->Active) return true;
    ReportError(PortNotOpen);
    return false;
}

void TBilanco::FinishOperation(const std::string& data) {
    SetForegroundWindow(SavedHostWindow);
    BringWindowToTop(SavedHostWindow);
    Session->TrayIcon->SetVisible(false);
    // The script may let go of the component from inside its event handler: stay alive until
    // the event is over. Busy until the host has returned, idle afterwards whatever it answers.
    TKeepAlive keep(*this);
    // Held across the call too: a Done inside the script's handler releases the session's copy.
    TComPtr<IAsyncEvent> events = Session->AsyncEvent;
    TFinishingScope finishing(*this);
    SendExternalEvent(events.Get(), PendingEvent, data);
}

void TBilanco::ExchangeFailed() {
    RecordFailure();
    ClearGoodsList();
    ClearCurrentGoods();
    FinishOperation("-1");
}

void TBilanco::SingleExchangeDone() {
    if (Step.Command == cmdGetLabelFormat) UpdateInfoLineCount();
    FinishOperation("0");
}

void TBilanco::EndOrphanedOperation() {
    if (!PendingEvent.empty() && !Finishing && Session) ExchangeFailed();
}

bool TBilanco::StartStep(uint8_t* record, std::function<void()> onComplete) {
    return TryStartExchange(*Session->Port, {Step, record, std::move(onComplete), [this] { ExchangeFailed(); }});
}

bool TBilanco::StartSingleExchange(uint8_t command, const char* eventName, uint8_t* record) {
    if (!PendingEvent.empty()) return false;
    if (!CheckPortOpen()) return false;
    PendingEvent = eventName;
    Step.Command = command;
    Step.SubCode = 0;
    PostMessageA(MainThreadQueue::AppWindow(), WM_SAVEHOSTWINDOW, 0, 0);
    if (StartStep(record, [this] { SingleExchangeDone(); })) return true;
    PendingEvent.clear();  // nothing runs, so nothing may stay pending
    return false;
}

int32_t TBilanco::MethOpenPort(const TMethodParams& p) {
    Session->Port->PortNumber = uint8_t(p.Values[0]);
    if (Ending) return 0;  // inside Done's own close: the port is about to go
    try {
        Session->Port->SetActive(true);
        return 1;
    } catch (...) {
        return 0;
    }
}

int32_t TBilanco::MethClosePort(const TMethodParams&) {
    // Held here: the close's event may run Done, which lets go of the member.
    std::shared_ptr<TScaleComPort> port = Session->Port;
    try {
        port->SetActive(false);
    } catch (...) {}
    EndOrphanedOperation();
    return 0;
}

namespace {

// Starts the single exchange of a row of the table with its record.
int32_t StartSingle(TBilanco& c, TSingle which, void* record) {
    return c.StartSingleExchange(SingleTable[which].Command, SingleTable[which].EventName,
                                 static_cast<uint8_t*>(record));
}

}  // namespace

int32_t TBilanco::MethGetKeys(const TMethodParams&) { return StartSingle(*this, sgGetKeys, &KeyTable); }
int32_t TBilanco::MethSetKeys(const TMethodParams&) { return StartSingle(*this, sgSetKeys, &KeyTable); }
int32_t TBilanco::MethGetLabelFormat(const TMethodParams&) {
    return StartSingle(*this, sgGetLabelFormat, &LabelFormat);
}
int32_t TBilanco::MethSetLabelFormat(const TMethodParams&) {
    return StartSingle(*this, sgSetLabelFormat, &LabelFormat);
}
int32_t TBilanco::MethGetLabelParams(const TMethodParams&) {
    return StartSingle(*this, sgGetLabelParams, &LabelParams);
}
int32_t TBilanco::MethSetLabelParams(const TMethodParams&) {
    return StartSingle(*this, sgSetLabelParams, &LabelParams);
}
int32_t TBilanco::MethGetCurrentWeight(const TMethodParams&) { return StartSingle(*this, sgGetWeight, &CurrentWeight); }

int32_t TBilanco::MethGetKeyNumber(const TMethodParams& p) {
    const uint8_t key = uint8_t(p.Values[0]);
    if (key < 1 || key > KeyCount) {
        ReportError(BadKeyNumber);
        return 0;
    }
    TLock lock(Session->Port->DataLock);
    return KeyTable.Keys[key - 1].Get();
}

int32_t TBilanco::MethSetKeyNumber(const TMethodParams& p) {
    const uint8_t key = uint8_t(p.Values[0]);
    if (key < 1 || key > KeyCount) {
        ReportError(BadKeyNumber);
        return 0;
    }
    TLock lock(Session->Port->DataLock);
    KeyTable.Keys[key - 1].Set(uint16_t(p.Values[1]));
    return 0;
}
