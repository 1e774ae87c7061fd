// One run of scalectl with the component: the host stand-in plays the host's part, the
// component is reached only by its Russian property and method names, and every operation is
// waited for through its end event, as a 1C script does it.
//
// Threading: the main thread only; waits pump the host's messages (the component's exchange
// thread hands its results over through them).
// Errors: EScaleCtl carries the exit code and the message for the technician.
#pragma once
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>
#include "CommandLine.h"
#include "BilancoDiagnostics.h"
#include "Component.h"
#include "ExitCodes.h"
#include "Host.h"
#include "Script.h"
#include "Variants.h"

class TTraceWriter;

class TScaleSession {
public:
    // Registers and creates the component. Throws EScaleCtl(Component).
    explicit TScaleSession(const TCommand& command);
    // Closes the port; the component is released after it.
    ~TScaleSession();
    TScaleSession(const TScaleSession&) = delete;
    TScaleSession& operator=(const TScaleSession&) = delete;

    // Sets НомерВесов and calls ОткрытьПорт. Throws EScaleCtl(PortNotOpen).
    void OpenPort();
    // Calls ЗакрытьПорт when the port is open; an operation still pending ends with "-1".
    void ClosePort();

    // Starts an operation and pumps until its end event; answers the event's data (never "-1").
    // Waits at most the command's --timeout, else defaultTimeoutMs: from the start, or with
    // `eachExchange` (a goods transfer) from the end of the operation's last exchange, so a slow
    // scale's transfer takes as long as its exchanges keep ending. `tick`, when given, runs about
    // five times a second with the seconds elapsed. Throws EScaleCtl(ScaleFailed) when the start
    // is refused, the operation ends with "-1" or no end event comes in time; a transfer that
    // the tool gives up on is ended by closing the port first, so that LastFailure says where
    // it stood.
    std::wstring Run(const std::wstring& method, const std::wstring& event, const std::vector<TVariant>& args,
                     unsigned defaultTimeoutMs, const std::function<void(double)>& tick = {},
                     bool eachExchange = false);

    // Property access and calls; each throws EScaleCtl(ScaleFailed) when the host's call fails.
    TCallResult Get(const std::wstring& name);
    // Answers the error reports the write caused (empty when it was taken).
    std::string Set(const std::wstring& name, const TVariant& value);
    LONG Call(const std::wstring& name, const std::vector<TVariant>& args = {});
    void CallProc(const std::wstring& name, const std::vector<TVariant>& args = {});

    // The component's diagnostics (null for a component without them), and what it kept about
    // the operation of the last Run when that failed (Operation boNone when none or unknown).
    IBilancoDiagnostics* Diagnostics() const { return Diag.Get(); }
    TBilancoFailure LastFailure() const;
    // Whether the last Run, having given up on a transfer, saw the operation end well inside the
    // close it made (the exchange under way was the operation's last one).
    bool EndedInTheClose() const { return EndedInClose; }

    THost& Host() { return HostRef; }
    const TCommand& Command() const { return Options; }
    // "scale 1 on COM1", for messages.
    std::string Where() const;

private:
    // The error reports received since the last call, joined for a message.
    std::string TakeErrors();
    // Why the operation `method` ended with "-1", in words, with its exit code.
    [[noreturn]] void ThrowFailure(const std::wstring& method, const std::wstring& event);
    // The component's record of its last failed operation, whichever Run it belongs to.
    TBilancoFailure FailureRecord() const;
    // The exchanges that have ended on the component's port (0 without diagnostics).
    uint32_t ExchangesEnded() const;

    const TCommand& Options;
    THost& HostRef;
    std::unique_ptr<TComponent> Component;
    TComPtr<IBilancoDiagnostics> Diag;
    std::unique_ptr<TTraceWriter> Trace;
    size_t ErrorsSeen = 0;
    bool EndedInClose = false;    // the last Run gave up, and its close let the operation end well
    uint32_t FailuresBefore = 0;  // the failure record's sequence when the last Run began
    bool PortOpen = false;
};
