// The operation framework: one pending operation at a time, each ending with exactly one
// external event; the seven single exchanges; the port and key-table methods.
#include "Operations.h"
#include <string>
#include <utility>
#include "AddInLib.h"
#include "HostWindow.h"
#include "GoodsListMethods.h"
#include "GoodsListRoutines.h"
#include "Properties.h"
#include "CommandTable.h"
#include "ScaleComPort.h"
#include "TrayIcon.h"

namespace {

const char* const PortNotOpen = " Не открыт порт.";
const char* const BadKeyNumber = " Недопустимый номер клавиши весов.";

// ОткрытьПорт on a device that refuses a line setting: " Порт COMn не принял настройку: <what>."
const char* const SettingRefusedStart = " Порт ";
const char* const SettingRefusedMiddle = " не принял настройку: ";
std::string SettingRefused(TPortSetting setting, const TScaleComPort& port) {
    const TPortSettingNames* names = FindPortSetting(setting);
    if (!names) return std::string();
    return SettingRefusedStart + port.Name() + SettingRefusedMiddle + names->Russian + ".";
}

// StartExchange, with a closed port counted as a refusal.
bool TryStartExchange(TScaleComPort& port, TScaleExchange exchange) {
    try {
        return port.StartExchange(std::move(exchange));
    } catch (const EScaleComPort&) {
        return false;
    }
}

// Idle again once the host has returned from the end event, also when its call fails or throws.
class TEndEventReturn {
public:
    explicit TEndEventReturn(TOperationMachine& machine) : Machine(machine) {}
    ~TEndEventReturn() { Machine.Apply(TOperationEvent::EndEventReturned); }
    TEndEventReturn(const TEndEventReturn&) = delete;
    TEndEventReturn& operator=(const TEndEventReturn&) = delete;

private:
    TOperationMachine& Machine;
};

}  // namespace

// A transfer's steps have come: its entries go into the list, and the browsing cursor and the
// icon follow. Here, beside the exchange's start that binds the sink, so the two files of the
// operations do not call each other.
void TOperations::TransferProgressed(const TChainReport& report) {
    if (!Data.Session) return;
    Transfer.Apply(report, *Data.Session->GoodsList);
    Data.GoodsCursor = Transfer.Cursor();
    Data.Session->TrayIcon->SetPosition(Transfer.Progress());
}

void TOperations::ChainProgressed(TChainReport report) {
    if (Machine.State().Pending == TPending::ReceiveGoods || Machine.State().Pending == TPending::SendGoods)
        TransferProgressed(report);
}

void TOperations::ExchangeEnded(TExchangeResult result) {
    const TPending kind = Machine.State().Pending;
    if (kind == TPending::ReceiveGoods || kind == TPending::SendGoods) {
        TransferProgressed(result.Chain);
        if (!result.Complete) Transfer.Failed(result.End.Request);
    } else if (ReadInto && result.Received.Length > 0) {
        // What came, a record cut short included, as it always went into the record.
        result.Received.CopyTo(ReadInto, ReadSize);
    }
    ReadInto = nullptr;
    Carry(Machine.Apply(result.Complete ? TOperationEvent::ExchangeComplete : TOperationEvent::ExchangeFailed));
}

void TOperations::Reset() {
    Step = TExchangeRequest{};
    Machine.Apply(TOperationEvent::Init);
}

bool TOperations::CheckPortOpen() {
    if (Data.Session->Port->Active()) return true;
    Host.ReportError(PortNotOpen);
    return false;
}

void TOperations::Carry(const TOperationStep& step) {
    const uint16_t actions = step.Actions;
    if (!(actions & opEndEvent)) return;
    if (!Data.Session) {
        // Not reached: an operation that outlives its session was ended by Done. Nothing to end
        // it to, and nothing stays pending.
        Machine.Apply(TOperationEvent::EndEventReturned);
        return;
    }
    if (actions & opRecordFailure) RecordFailure(step.Kind);
    if (actions & opClearGoodsList) ClearGoodsList(Data);
    if (actions & opClearCurrentGoods) ClearCurrentGoods(Data);
    SendEndEvent(step.Kind, (actions & opComplete) ? Complete(step.Kind) : std::string("-1"));
}

std::string TOperations::Complete(TPending kind) {
    if (kind != TPending::ReceiveGoods && kind != TPending::SendGoods) {
        if (kind == TPending::GetLabelFormat) UpdateInfoLineCount(Data);
        return "0";
    }
    Data.GoodsCursor = Transfer.Cursor();
    Data.Session->TrayIcon->SetPosition(Transfer.Progress());
    if (kind == TPending::ReceiveGoods) ClearCurrentGoods(Data);
    return std::to_string(Data.Session->GoodsList->size());
}

void TOperations::SendEndEvent(TPending kind, const std::string& data) {
    HostWindow::BringForward();
    Data.Session->TrayIcon->SetVisible(false);
    // The script may let go of the component from inside its event handler: stay alive until
    // the event is over. Busy until the host has returned, idle afterwards whatever it answers.
    TKeepAlive keep(Host.Component);
    TEndEventReturn endEvent(Machine);
    Host.SendEvent(PendingSource, EndEventName(kind), data);
}

void TOperations::Begin(TPending kind) {
    Machine.Apply(TOperationEvent::Begin, kind);
    // The end event names the object as the script named it when it started the operation: a
    // script that moves one object between scales renames it with НомерВесов, between operations.
    PendingSource = Data.EventSource;
}

bool TOperations::StartStep(TScaleExchange exchange) {
    Step = exchange.Request;
    if (!TryStartExchange(*Data.Session->Port, std::move(exchange))) return false;
    Machine.Apply(TOperationEvent::ExchangeStarted);
    return true;
}

int32_t TOperations::StartSingle(TPending kind, void* record, uint32_t size) {
    if (!OperationIdle(Machine.State())) return 0;
    if (!CheckPortOpen()) return 0;
    Begin(kind);
    TScaleExchange exchange;
    exchange.Request.ScaleNumber = Data.ScaleNumber;
    exchange.Request.Command = SingleCommand(kind);
    const TCommandRow* row = FindCommand(exchange.Request.Command, 0);
    const bool read = row && row->Direction == TDirection::Read;
    if (!read) exchange.Record = TRecordBytes::Of(record, size);
    HostWindow::SaveLater();
    if (StartStep(std::move(exchange))) {
        ReadInto = read ? record : nullptr;
        ReadSize = size;
        return 1;
    }
    Machine.Apply(TOperationEvent::StartRefused);  // nothing runs, so nothing may stay pending
    return 0;
}

template <class TOpen> int32_t TOperations::OpenPortWith(TOpen open) {
    // Inside Done's own close, or a close's wait before the old thread has let go of the device.
    // Only then is the number noted: a refused call changes nothing.
    if (Machine.Apply(TOperationEvent::OpenAsked).Actions & opRefuse) return 0;
    try {
        open(*Data.Session->Port);
        return 1;
    } catch (const EScaleComPort& error) {
        // A device that is missing or held says nothing (the script sees 0); one that opened but
        // refused a setting is named, since the cable and the scale are not to blame.
        if (error.Refused != TPortSetting::None) Host.ReportError(SettingRefused(error.Refused, *Data.Session->Port));
        return 0;
    } catch (...) {
        return 0;
    }
}

int32_t TOperations::OpenPort(int32_t portNumber) {
    return OpenPortWith([portNumber](TScaleComPort& port) { port.Open(uint8_t(portNumber)); });
}

int32_t TOperations::OpenPort(const std::string& portName) {
    return OpenPortWith([&portName](TScaleComPort& port) { port.OpenNamed(portName); });
}

int32_t TOperations::ClosePort() {
    ClosePortAndEnd();
    return 0;
}

int32_t TOperations::GetKeys() { return StartSingle(TPending::GetKeys, &Data.KeyTable, sizeof(Data.KeyTable)); }
int32_t TOperations::SetKeys() { return StartSingle(TPending::SetKeys, &Data.KeyTable, sizeof(Data.KeyTable)); }
int32_t TOperations::GetLabelFormat() { return StartSingle(TPending::GetLabelFormat, &Data.LabelFormat, sizeof(Data.LabelFormat)); }
int32_t TOperations::SetLabelFormat() { return StartSingle(TPending::SetLabelFormat, &Data.LabelFormat, sizeof(Data.LabelFormat)); }
int32_t TOperations::GetLabelParams() { return StartSingle(TPending::GetLabelParams, &Data.LabelParams, sizeof(Data.LabelParams)); }
int32_t TOperations::SetLabelParams() { return StartSingle(TPending::SetLabelParams, &Data.LabelParams, sizeof(Data.LabelParams)); }
int32_t TOperations::GetCurrentWeight() { return StartSingle(TPending::GetCurrentWeight, &Data.CurrentWeight, sizeof(Data.CurrentWeight)); }

int32_t TOperations::GetKeyNumber(int32_t keyNumber) {
    const uint8_t key = uint8_t(keyNumber);
    if (key < 1 || key > KeyCount) {
        Host.ReportError(BadKeyNumber);
        return 0;
    }
    return Data.KeyTable.Keys[key - 1].Get();
}

int32_t TOperations::SetKeyNumber(int32_t keyNumber, int32_t goodsNumber) {
    const uint8_t key = uint8_t(keyNumber);
    if (key < 1 || key > KeyCount) {
        Host.ReportError(BadKeyNumber);
        return 0;
    }
    Data.KeyTable.Keys[key - 1].Set(uint16_t(goodsNumber));
    return 0;
}

// Closing the port while other components' handlers run inside the close's wait: the component
// is made coherent before the wait (see Operations.h), and ends its operation exactly once.
void TOperations::ClosePortAndEnd() {
    if (!Data.Session) return;
    // Held here: a handler inside the wait may run Done, which lets go of the member.
    std::shared_ptr<TScaleComPort> port = Data.Session->Port;
    if (!port->Active()) {
        // Nested in a close under way (or simply closed): that close ends what is pending.
        Carry(Machine.Apply(TOperationEvent::CloseOfClosedPort));
        return;
    }
    const uint32_t mark = Machine.Apply(TOperationEvent::CloseBegins).Mark;
    try {
        port->Close();
    } catch (...) {}
    Carry(Machine.Apply(TOperationEvent::CloseWaitOver, TPending::None, mark));
}

void TOperations::ClosePortForDone() {
    ClosePortAndEnd();
    Carry(Machine.Apply(TOperationEvent::DoneClosed));
}
