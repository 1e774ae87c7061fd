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
std::string SettingRefused(TPortSetting setting, int32_t portNumber) {
    const TPortSettingNames* names = FindPortSetting(setting);
    if (!names) return std::string();
    return SettingRefusedStart + ("COM" + std::to_string(portNumber)) + SettingRefusedMiddle + names->Russian + ".";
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

// A transfer's entry has ended: the browsing cursor and the icon follow the walk. Here, beside
// the exchange's start that binds it, so the two files of the operations do not call each other.
void TOperations::TransferProgressed() {
    if (!Data.Session) return;
    Data.GoodsCursor = Walker.Cursor();
    Data.Session->TrayIcon->SetPosition(Walker.Progress());
}

void TOperations::Reset() {
    Step = TExchangeRequest{};
    Machine.Apply(TOperationEvent::Init);
}

bool TOperations::CheckPortOpen() {
    if (Data.Session->Port->Active) return true;
    Host.ReportError(PortNotOpen);
    return false;
}

void TOperations::Carry(const TOperationStep& step) {
    const uint16_t actions = step.Actions;
    if (actions & opReleaseRetired) ReleaseRetired();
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

void TOperations::ExchangeEnded(bool complete) {
    Carry(Machine.Apply(complete ? TOperationEvent::ExchangeComplete : TOperationEvent::ExchangeFailed));
}

std::string TOperations::Complete(TPending kind) {
    if (kind != TPending::ReceiveGoods && kind != TPending::SendGoods) {
        if (kind == TPending::GetLabelFormat) UpdateInfoLineCount(Data);
        return "0";
    }
    Data.GoodsCursor = Walker.Cursor();
    Data.Session->TrayIcon->SetPosition(Walker.Progress());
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

bool TOperations::StartStep(uint8_t* record, TExchangeChain* chain) {
    Step.ScaleNumber = Data.ScaleNumber;
    THandler progressed;
    if (chain) progressed = [this] { TransferProgressed(); };
    if (!TryStartExchange(*Data.Session->Port, {Step, record, chain, [this] { ExchangeEnded(true); },
                                                [this] { ExchangeEnded(false); }, std::move(progressed)}))
        return false;
    Machine.Apply(TOperationEvent::ExchangeStarted);
    return true;
}

int32_t TOperations::StartSingle(TPending kind, void* record) {
    if (!OperationIdle(Machine.State())) return 0;
    if (!CheckPortOpen()) return 0;
    Begin(kind);
    Step.Command = SingleCommand(kind);
    Step.SubCode = 0;
    HostWindow::SaveLater();
    if (StartStep(static_cast<uint8_t*>(record))) return 1;
    Machine.Apply(TOperationEvent::StartRefused);  // nothing runs, so nothing may stay pending
    return 0;
}

int32_t TOperations::OpenPort(int32_t portNumber) {
    Data.Session->Port->PortNumber = uint8_t(portNumber);
    // Inside Done's own close, or a close's wait before the old thread has let go of the device.
    if (Machine.Apply(TOperationEvent::OpenAsked).Actions & opRefuse) return 0;
    try {
        Data.Session->Port->SetActive(true);
        return 1;
    } catch (const EScaleComPort& error) {
        // A device that is missing or held says nothing (the script sees 0); one that opened but
        // refused a setting is named, since the cable and the scale are not to blame.
        if (error.Refused != TPortSetting::None) Host.ReportError(SettingRefused(error.Refused, Data.Session->Port->PortNumber));
        return 0;
    } catch (...) {
        return 0;
    }
}

int32_t TOperations::ClosePort() {
    ClosePortAndEnd();
    return 0;
}

int32_t TOperations::GetKeys() { return StartSingle(TPending::GetKeys, &Data.KeyTable); }
int32_t TOperations::SetKeys() { return StartSingle(TPending::SetKeys, &Data.KeyTable); }
int32_t TOperations::GetLabelFormat() { return StartSingle(TPending::GetLabelFormat, &Data.LabelFormat); }
int32_t TOperations::SetLabelFormat() { return StartSingle(TPending::SetLabelFormat, &Data.LabelFormat); }
int32_t TOperations::GetLabelParams() { return StartSingle(TPending::GetLabelParams, &Data.LabelParams); }
int32_t TOperations::SetLabelParams() { return StartSingle(TPending::SetLabelParams, &Data.LabelParams); }
int32_t TOperations::GetCurrentWeight() { return StartSingle(TPending::GetCurrentWeight, &Data.CurrentWeight); }

int32_t TOperations::GetKeyNumber(int32_t keyNumber) {
    const uint8_t key = uint8_t(keyNumber);
    if (key < 1 || key > KeyCount) {
        Host.ReportError(BadKeyNumber);
        return 0;
    }
    TLock lock(*Data.Session->DataLock);
    return Data.KeyTable.Keys[key - 1].Get();
}

int32_t TOperations::SetKeyNumber(int32_t keyNumber, int32_t goodsNumber) {
    const uint8_t key = uint8_t(keyNumber);
    if (key < 1 || key > KeyCount) {
        Host.ReportError(BadKeyNumber);
        return 0;
    }
    TLock lock(*Data.Session->DataLock);
    Data.KeyTable.Keys[key - 1].Set(uint16_t(goodsNumber));
    return 0;
}

// Closing the port while other components' handlers run inside the close's wait: the component
// is made coherent before the wait (see Operations.h), and ends its operation exactly once.
void TOperations::ClosePortAndEnd() {
    if (!Data.Session) return;
    // Held here: a handler inside the wait may run Done, which lets go of the member.
    std::shared_ptr<TScaleComPort> port = Data.Session->Port;
    if (!port->Active) {
        // Nested in a close under way (or simply closed): that close ends what is pending.
        Carry(Machine.Apply(TOperationEvent::CloseOfClosedPort));
        return;
    }
    const uint32_t mark = Machine.Apply(TOperationEvent::CloseBegins).Mark;
    try {
        port->SetActive(false);
    } catch (...) {}
    Carry(Machine.Apply(TOperationEvent::CloseWaitOver, TPending::None, mark));
}

void TOperations::ClosePortForDone() {
    ClosePortAndEnd();
    Carry(Machine.Apply(TOperationEvent::DoneClosed));
}

void TOperations::RetireSession(std::unique_ptr<TSession> session) { Retired.push_back(std::move(session)); }

void TOperations::ReleaseRetired() {
    // The old thread has ended (or runs no handler and touches no record any more): what it
    // could write into may go now.
    std::vector<std::unique_ptr<TSession>> retired = std::move(Retired);
    for (std::unique_ptr<TSession>& session : retired)
        if (session) ClearGoodsList(session->GoodsList.get());
}
