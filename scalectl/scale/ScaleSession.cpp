#include "ScaleSession.h"
#include <chrono>
#include <optional>
#include "Console.h"
#include "Diagnosis.h"
#include "Interruption.h"
#include "Lanes.h"
#include "Loading.h"
#include "Texts.h"
#include "Trace.h"

namespace {

constexpr DWORD PumpSliceMs = 200;

std::string HexResult(HRESULT hr) {
    char text[16];
    wsprintfA(text, "0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

}  // namespace

TScaleSession::TScaleSession(const TCommand& command) : Options(command), HostRef(THost::Shared()) {
    // Events reach the script from the host's message loop, after the component's call returned.
    HostRef.Options().Delivery = TEventDelivery::AfterCall;
    Component = LoadComponent(HostRef);
    // The project's own interface; the host never asks for it, the tool does.
    if (Component->Ext())
        Component->Ext()->QueryInterface(IID_IBilancoDiagnostics, reinterpret_cast<void**>(Diag.Put()));
    if (Diag) Diag->SetNinthBit(command.NinthBit);  // --parity, for every open that follows
    if (!command.TracePath.empty()) {
        Trace = std::make_unique<TTraceWriter>(command.TracePath);
        Trace->Attach(Diag.Get());
    }
    ErrorsSeen = HostRef.Errors().size();
}

TScaleSession::~TScaleSession() {
    if (Trace) Trace->Detach();
    ClosePort();
    Diag.Reset();
    Component.reset();
}

void TScaleSession::ClosePort() {
    if (Component && PortOpen) Component->CallProc(L"ЗакрытьПорт");
    PortOpen = false;
}

TBilancoFailure TScaleSession::FailureRecord() const {
    TBilancoFailure failure{};
    failure.Size = sizeof(failure);
    if (!Diag || FAILED(Diag->GetLastFailure(&failure))) {
        failure = TBilancoFailure{};
        failure.Size = sizeof(failure);
    }
    return failure;
}

TBilancoFailure TScaleSession::LastFailure() const {
    const TBilancoFailure failure = FailureRecord();
    if (failure.Sequence != FailuresBefore) return failure;
    // An older operation's record says nothing of this one.
    TBilancoFailure none{};
    none.Size = sizeof(none);
    return none;
}

uint32_t TScaleSession::ExchangesEnded() const {
    TBilancoExchangeEnd end{};
    end.Size = sizeof(end);
    return Diag && SUCCEEDED(Diag->GetLastExchange(&end)) ? end.Sequence : 0;
}

void TScaleSession::ThrowFailure(const std::wstring& method, const std::wstring& event) {
    if (Trace) Trace->Drain();
    const TBilancoFailure failure = LastFailure();
    TDiagnosis d;
    if (failure.Operation == boNone)
        d.Message = Say(TText::FailedWithoutCause, {Where()});
    else if (failure.PortClosed)
        d.Message = Say(TText::PortClosedMeanwhile, {Where()});
    else
        d = DiagnoseExchange(failure.Exchange, Where(), Options.Port);
    throw EScaleCtl(d.Code, d.Message + Say(TText::FailureTail, {Utf8(method), Utf8(event)}));
}

std::string TScaleSession::Where() const {
    return Say(TText::Where, {std::to_string(Options.Scale), Options.Port.Shown()});
}

std::string TScaleSession::TakeErrors() {
    std::string text;
    const std::vector<THostError>& errors = HostRef.Errors();
    for (; ErrorsSeen < errors.size(); ++ErrorsSeen) {
        std::wstring description = errors[ErrorsSeen].Description;
        while (!description.empty() && description.front() == L' ')
            description.erase(description.begin());
        text += (text.empty() ? "" : "; ") + Utf8(description);
    }
    return text;
}

void TScaleSession::OpenPort() {
    const std::string problem = Set(L"НомерВесов", VInt(Options.Scale));
    if (!problem.empty())
        throw EScaleCtl(TExitCode::ScaleFailed,
                        Say(TText::ComponentRefusedScale, {std::to_string(Options.Scale), problem}));
    // A COM port by its number, as always; a network port by its address, which only the text
    // parameter carries.
    const TVariant port = Options.Port.Network() ? VText(Wide(Options.Port.Address)) : VInt(Options.Port.Number);
    if (Call(L"ОткрытьПорт", {port}) != 1) {
        // The component's report of a refused line setting is said by the diagnosis below.
        TakeErrors();
        TBilancoLine line{};
        line.Size = sizeof(line);
        DWORD error = 0;
        // A component built before the line record had the open's outcome refuses its size; its
        // system error alone then says what it can.
        if (Diag && Diag->GetLine(&line) == S_OK)
            error = line.OpenError;
        else if (Diag)
            Diag->GetOpenError(&error);
        const TDiagnosis d = DiagnoseOpen(error, Options.Port, line.RefusedSetting);
        throw EScaleCtl(d.Code, d.Message);
    }
    PortOpen = true;
}

std::wstring TScaleSession::Run(const std::wstring& method, const std::wstring& event,
                                const std::vector<TVariant>& args, unsigned defaultTimeoutMs,
                                const std::function<void(double)>& tick, bool eachExchange) {
    TakeErrors();
    // Ctrl-C: no operation starts after it; the one under way (below) ends as it would.
    if (StopAsked()) throw EScaleCtl(TExitCode::Interrupted, Say(TText::InterruptedBefore, {Utf8(method)}));
    FailuresBefore = FailureRecord().Sequence;
    EndedInClose = false;
    const double limit = Options.TimeoutSeconds ? *Options.TimeoutSeconds : defaultTimeoutMs / 1000.0;
    // In a lane the other lanes run while this one waits (each slice only looks); the run waits
    // for this component's own event, told apart by the connection it comes through.
    TRunOptions wait;
    wait.TimeoutMs = static_cast<DWORD>(limit * 1000);
    wait.TickMs = TLanes::Inside() ? 0 : PumpSliceMs;
    wait.Tick = [&](double elapsed) {
        if (Trace) Trace->Drain();
        // In a lane the shop's screen says it, between its redraws.
        if (!TLanes::Inside()) {
            const std::string notice = TakeNotice();
            if (!notice.empty()) WriteErr(std::string(ErrIsTerminal() ? "\r" : "") + "scalectl: " + notice + "\n");
        }
        if (TLanes::Inside()) TLanes::GiveWay();
        if (tick) tick(elapsed);
    };
    // The line's rule is per exchange: a transfer is given up only when none of its exchanges
    // has ended for the whole limit.
    if (eachExchange && Diag)
        wait.Progressed = [this, seen = ExchangesEnded()]() mutable {
            const uint32_t now = ExchangesEnded();
            if (now == seen) return false;
            seen = now;
            return true;
        };
    const TRun run = RunUntilEvent(HostRef, *Component, method, event, args, wait);
    if (!run.Start.Ok())
        throw EScaleCtl(TExitCode::ScaleFailed, Say(TText::CallingFailed, {Utf8(method), HexResult(run.Start.Hr)}));
    if (!run.Started()) {
        const std::string errors = TakeErrors();
        throw EScaleCtl(
            TExitCode::ScaleFailed,
            Say(TText::ComponentRefused, {Utf8(method), errors.empty() ? "" : Say(TText::InBrackets, {errors})}));
    }
    if (!run.Ended() && eachExchange) {
        // The component still runs the transfer: the close ends it, and its failure record then
        // says where the transfer stood.
        ClosePort();
        // The close lets the exchange under way end: when it was the operation's last, the
        // operation ended inside the close, and its event is already here.
        const std::optional<THostEvent> late = HostRef.WaitForEvent(event, 0, &Component->Connection());
        EndedInClose = late && late->Data != L"-1";
        if (Trace) Trace->Drain();
        throw EScaleCtl(TExitCode::ScaleFailed,
                        Say(TText::GaveUpOnTransfer, {Utf8(method), std::to_string(static_cast<unsigned>(limit + 0.5))}));
    }
    if (Trace) Trace->Drain();
    if (!run.Ended())
        throw EScaleCtl(
            TExitCode::ScaleFailed,
            Say(TText::DidNotEnd, {Utf8(method), std::to_string(static_cast<unsigned>(limit + 0.5)), Utf8(event)}));
    if (run.Data() == L"-1") ThrowFailure(method, event);
    return run.Data();
}

TCallResult TScaleSession::Get(const std::wstring& name) {
    TCallResult result = Component->Get(name);
    if (!result.Ok())
        throw EScaleCtl(TExitCode::ScaleFailed, Say(TText::ReadingFailed, {Utf8(name), HexResult(result.Hr)}));
    return result;
}

std::string TScaleSession::Set(const std::wstring& name, const TVariant& value) {
    TakeErrors();
    const HRESULT hr = Component->Set(name, value);
    if (hr != S_OK) throw EScaleCtl(TExitCode::ScaleFailed, Say(TText::WritingFailed, {Utf8(name), HexResult(hr)}));
    return TakeErrors();
}

LONG TScaleSession::Call(const std::wstring& name, const std::vector<TVariant>& args) {
    TCallResult result = Component->Call(name, args);
    if (!result.Ok())
        throw EScaleCtl(TExitCode::ScaleFailed, Say(TText::CallingFailed, {Utf8(name), HexResult(result.Hr)}));
    return result.Int(0);
}

void TScaleSession::CallProc(const std::wstring& name, const std::vector<TVariant>& args) {
    const HRESULT hr = Component->CallProc(name, args);
    if (hr != S_OK) throw EScaleCtl(TExitCode::ScaleFailed, Say(TText::CallingFailed, {Utf8(name), HexResult(hr)}));
}
