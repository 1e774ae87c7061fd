// The operation framework: one pending operation at a time, each ending with exactly one
// external event; the seven single exchanges; the port and key-table methods.
#include "Operations.h"
#include <string>
#include "AddInLib.h"
#include "HostWindow.h"
#include "GoodsListMethods.h"
#include "GoodsListRoutines.h"
#include "Properties.h"
#include "CommandTable.h"
#include "ScaleComPort.h"
#include "TrayIcon.h"
#include "OperationSupport.h"

namespace {

const char* const PortNotOpen = " Не открыт порт.";
const char* const BadKeyNumber = " Недопустимый номер клавиши весов.";

// ОткрытьПорт on a device that refuses a line setting: " Порт COMn не принял настройку: <what>."
const char* const SettingRefusedStart = " Порт ";
const char* const SettingRefusedMiddle = " не принял настройку: ";
struct TRefusedSettingText {
    TPortSetting Setting;
    const char* Text;
};
const TRefusedSettingText RefusedSettingTexts[] = {
    {TPortSetting::ReadState, "чтение текущих настроек порта"},
    {TPortSetting::QueueSizes, "буферы приёма и передачи по 8192 байта"},
    {TPortSetting::LineState, "9600 бод, 8 бит данных, 1 стоповый бит"},
    {TPortSetting::SpaceParity, "чётность «пробел» (space)"},
    {TPortSetting::MarkParity, "чётность «маркер» (mark)"},
    {TPortSetting::Timeouts, "тайм-ауты чтения и записи"},
};

std::string SettingRefused(TPortSetting setting, int32_t portNumber) {
    for (const TRefusedSettingText& row : RefusedSettingTexts)
        if (row.Setting == setting)
            return SettingRefusedStart + ("COM" + std::to_string(portNumber)) + SettingRefusedMiddle + row.Text + ".";
    return std::string();
}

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

void TOperations::Reset() {
    Step = TExchangeRequest{};
    Pending = TPending::None;
    DoneStarted = false;
    OperationStopped = false;
    ExchangeUnderWay = false;
}

bool TOperations::TransferPending() const {
    // Inside the transfer's own ending event no exchange runs any more: the list is the script's.
    return !InsideEndEvent && (Pending == TPending::ReceiveGoods || Pending == TPending::SendGoods);
}

bool TOperations::CheckPortOpen() {
    if (Data.Session->Port->Active) return true;
    Host.ReportError(PortNotOpen);
    return false;
}

void TOperations::FinishOperation(const std::string& data) {
    HostWindow::BringForward();
    Data.Session->TrayIcon->SetVisible(false);
    // The script may let go of the component from inside its event handler: stay alive until
    // the event is over. Busy until the host has returned, idle afterwards whatever it answers.
    TKeepAlive keep(Host.Component);
    TEndEventScope endEvent(*this);
    Host.SendEvent(PendingSource, EndEventName(Pending), data);
}

void TOperations::ExchangeFailed() {
    RecordFailure();
    ClearGoodsList(Data);
    ClearCurrentGoods(Data);
    FinishOperation("-1");
}

void TOperations::SingleExchangeDone() {
    if (Step.Command == cmdGetLabelFormat) UpdateInfoLineCount(Data);
    FinishOperation("0");
}

bool TOperations::StartStep(uint8_t* record, std::function<void()> onComplete, TExchangeChain* chain,
                            std::function<void()> onProgress) {
    // Stopped by a close: a reopened port (or a later one) never carries its exchanges on.
    if (OperationStopped) return false;
    Step.ScaleNumber = Data.ScaleNumber;
    // Either handler says first that the exchange is over: its thread has let go of the
    // record, and of the device when the thread is stopping.
    auto ended = [this](const std::function<void()>& next) {
        ExchangeUnderWay = false;
        if (Closing()) DeviceMayBeHeld = false;
        next();
    };
    std::function<void()> complete = [ended, onComplete = std::move(onComplete)] { ended(onComplete); };
    std::function<void()> failed = [this, ended] { ended([this] { ExchangeFailed(); }); };
    if (!TryStartExchange(*Data.Session->Port, {Step, record, chain, std::move(complete), std::move(failed), std::move(onProgress)})) return false;
    ExchangeUnderWay = true;
    return true;
}

int32_t TOperations::StartSingle(TPending kind, void* record) {
    if (Pending != TPending::None) return 0;
    if (!CheckPortOpen()) return 0;
    Pending = kind;
    OperationBegun();
    Step.Command = SingleCommand(kind);
    Step.SubCode = 0;
    HostWindow::SaveLater();
    if (StartStep(static_cast<uint8_t*>(record), [this] { SingleExchangeDone(); })) return 1;
    Pending = TPending::None;  // nothing runs, so nothing may stay pending
    return 0;
}

int32_t TOperations::OpenPort(int32_t portNumber) {
    Data.Session->Port->PortNumber = uint8_t(portNumber);
    if (DoneStarted) return 0;  // inside Done's own close: the port is about to go
    // Inside a close's wait, before the old thread has let go of the device: on Windows that
    // open would be refused, under Wine the two threads would share the line.
    if (Closing() && DeviceMayBeHeld) return 0;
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
void TOperations::OperationBegun() {
    // The end event names the object as the script named it when it started the operation: a
    // script that moves one object between scales renames it with НомерВесов, between operations.
    PendingSource = Data.EventSource;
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
