// The script layer: what a 1C script does with one component, written once for the tools (the
// demo, scalectl, the benchmark) and the tests. An operation is started by its method and waited
// for through its end event, with a tick between slices of the wait; Информация is written from
// and read into host value lists; TScript gathers the calls a script makes and notes every call
// the host's interface refused.
//
// Threading: the host's main thread only (see Host.h). The waits pump the host's messages, so
// the component's completions, the script's handler and anything a tick does run inside them.
#pragma once
#include <windows.h>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include "Component.h"
#include "Host.h"
#include "Variants.h"

// How a run waits for its end event: {timeout}, {timeout, tick} or {timeout, tick, slice}.
struct TRunOptions {
    TRunOptions(DWORD timeoutMs = 10000, std::function<void(double)> tick = {}, DWORD tickMs = 200)
        : TimeoutMs(timeoutMs), Tick(std::move(tick)), TickMs(tickMs) {}

    DWORD TimeoutMs;  // from the start call, or from the last progress (below)
    // Runs between slices of the wait with the seconds since the start call: a progress line, a
    // trace drained, another fiber's turn. No tick: one wait of the whole time-out.
    std::function<void(double)> Tick;
    DWORD TickMs;  // a slice of the wait when there is a tick or a progress look (0: a look, no wait)
    // Asked between slices: true when the operation has moved on since the last look (an
    // exchange of a transfer ended). The time-out then counts again from now, so a long
    // transfer may take as long as it takes while its exchanges keep ending.
    std::function<bool()> Progressed;
};

// What one run of an operation came to.
struct TRun {
    TCallResult Start;               // the start method's own answer (value 1: started)
    std::optional<THostEvent> End;   // the end event, when it came in time
    double Seconds = 0;              // from the start call to the end event (or the time-out)
    bool Started() const { return Start.Ok() && Start.Int(0) == 1; }
    bool Ended() const { return End.has_value(); }
    // The end event's data ("0", a count, "-1"); empty when none came.
    std::wstring Data() const { return End ? End->Data : std::wstring(); }
    bool Succeeded() const { return Started() && Ended() && End->Data != L"-1"; }
};

// Calls `method` as a function and, when it answers 1, pumps the host's loop until this
// component's event `event` arrives or the time-out passes. An event that came before the call
// returned (a handler that runs inside the call) counts too.
TRun RunUntilEvent(THost& host, const TComponent& component, const std::wstring& method, const std::wstring& event,
                   const std::vector<TVariant>& args = {}, const TRunOptions& options = {});

// Информация written from a new host list holding these texts; answers the host call's HRESULT.
HRESULT SetInfo(THost& host, const TComponent& component, const std::vector<std::wstring>& lines);
// The texts of the host list a read of Информация gives; nothing when the read fails or does not
// give one of the host's lists.
std::optional<std::vector<std::wstring>> InfoOf(THost& host, const TComponent& component);
// How many lines a write of Информация keeps under the current label format (it writes 14 lines,
// replacing the current ones); nothing when the write or the read back fails.
std::optional<size_t> KeptLineCount(THost& host, const TComponent& component);

// The fields of one goods entry that a script sets before ЗаписатьТовар, Информация apart.
struct TGoodsFields {
    LONG Number = 0, Kind = 0, Group = 0, Code = 0;
    double Price = 0;
    LONG Tare = 0;
    std::wstring ShelfLife, Name1, Name2;
};

// A script's calls on one component. Every call whose host interface answers a failure is noted
// in Problems, and the call answers as a script sees it (0, an empty text).
class TScript {
public:
    TScript(THost& host, const TComponent& component) : Host(host), Component(component) {}

    void Set(const std::wstring& name, const TVariant& value);
    LONG Int(const std::wstring& name);
    double Number(const std::wstring& name);
    std::wstring Text(const std::wstring& name);
    LONG Call(const std::wstring& name, const std::vector<TVariant>& args = {});
    // A method without a value, called as a procedure.
    void Proc(const std::wstring& name, const std::vector<TVariant>& args = {});
    // RunUntilEvent on this script's component; a start call the host refused is a problem.
    TRun Run(const std::wstring& method, const std::wstring& event, const std::vector<TVariant>& args = {},
             const TRunOptions& options = {});
    void SetInfo(const std::vector<std::wstring>& lines);
    // НомерТовара, ВидТовара, ГрупповойКод, КодТовара, ЦенаТовара, МассаТары, СрокГодности and
    // the two names, in that order.
    void SetGoodsFields(const TGoodsFields& fields);
    // The lines a read of Информация gives (none when it gives no host list).
    std::vector<std::wstring> Info();

    std::vector<std::wstring> Problems;

private:
    THost& Host;
    const TComponent& Component;
};
