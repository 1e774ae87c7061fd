#include "Script.h"
#include <algorithm>
#include <chrono>
#include "HostObjects.h"

namespace {

using TClock = std::chrono::steady_clock;

// The steady clock is not moved by changes to the system time, so time-outs and durations hold.
double SecondsSince(TClock::time_point start) {
    return std::chrono::duration<double>(TClock::now() - start).count();
}

}  // namespace

TRun RunUntilEvent(THost& host, const TComponent& component, const std::wstring& method, const std::wstring& event,
                   const std::vector<TVariant>& args, const TRunOptions& options) {
    TRun run;
    const TClock::time_point start = TClock::now();
    run.Start = component.Call(method, args);
    if (!run.Started()) {
        run.Seconds = SecondsSince(start);
        return run;
    }
    const THostConnection* from = &component.Connection();
    const bool sliced = options.Tick || options.Progressed;
    TClock::time_point since = start;  // the time-out counts from here
    for (;;) {
        const double leftMs = options.TimeoutMs - SecondsSince(since) * 1000;
        const DWORD wait = leftMs <= 0 ? 0 : !sliced ? DWORD(leftMs) : std::min<DWORD>(options.TickMs, DWORD(leftMs));
        run.End = host.WaitForEvent(event, wait, from);
        if (run.End) break;
        if (options.Progressed && options.Progressed()) since = TClock::now();
        if (SecondsSince(since) * 1000 >= options.TimeoutMs) break;
        if (options.Tick) options.Tick(SecondsSince(start));
    }
    run.Seconds = SecondsSince(start);
    return run;
}

HRESULT SetInfo(THost& host, const TComponent& component, const std::vector<std::wstring>& lines) {
    THostValueList& list = host.NewValueList();
    for (const std::wstring& line : lines)
        list.Add(*VText(line).Ptr());
    return component.Set(L"Информация", VDispatch(&list));
}

std::optional<std::vector<std::wstring>> InfoOf(THost& host, const TComponent& component) {
    TCallResult r = component.Get(L"Информация");
    if (!r.Ok() || r.Type() != VT_DISPATCH) return std::nullopt;
    // The pointer is looked up among the host's own lists before use, so a foreign or null object
    // gives nothing instead of being cast to a list.
    THostValueList* list = host.FindValueList(r.Value.Ptr()->pdispVal);
    if (!list) return std::nullopt;
    return list->Texts();
}

std::optional<size_t> KeptLineCount(THost& host, const TComponent& component) {
    std::vector<std::wstring> many;
    for (int i = 1; i <= 14; ++i)
        many.push_back(L"line " + std::to_wstring(i));
    // Success codes other than S_OK count as a failed write here too.
    if (SetInfo(host, component, many) != S_OK) return std::nullopt;
    const std::optional<std::vector<std::wstring>> kept = InfoOf(host, component);
    if (!kept) return std::nullopt;
    return kept->size();
}

// ---- TScript

void TScript::Set(const std::wstring& name, const TVariant& value) {
    const HRESULT hr = Component.Set(name, value);
    if (hr != S_OK) Problems.push_back(L"writing " + name + L" answered " + std::to_wstring(hr));
}

void TScript::SetGoodsFields(const TGoodsFields& fields) {
    Set(L"НомерТовара", VInt(fields.Number));
    Set(L"ВидТовара", VInt(fields.Kind));
    Set(L"ГрупповойКод", VInt(fields.Group));
    Set(L"КодТовара", VInt(fields.Code));
    Set(L"ЦенаТовара", VDouble(fields.Price));
    Set(L"МассаТары", VInt(fields.Tare));
    Set(L"СрокГодности", VText(fields.ShelfLife));
    Set(L"Наименование1", VText(fields.Name1));
    Set(L"Наименование2", VText(fields.Name2));
}

LONG TScript::Int(const std::wstring& name) { return Component.Get(name).Int(0); }

double TScript::Number(const std::wstring& name) {
    TCallResult r = Component.Get(name);
    TVariant converted;
    // Converts into a separate variant, so a whole number or numeric text also reads as a double;
    // a value that cannot convert gives 0.
    if (FAILED(VariantChangeType(&converted, const_cast<VARIANT*>(r.Value.Ptr()), 0, VT_R8))) return 0;
    return converted.Ptr()->dblVal;
}

std::wstring TScript::Text(const std::wstring& name) { return Component.Get(name).Text(); }

LONG TScript::Call(const std::wstring& name, const std::vector<TVariant>& args) {
    TCallResult r = Component.Call(name, args);
    if (!r.Ok()) Problems.push_back(L"calling " + name + L" answered " + std::to_wstring(r.Hr));
    return r.Int(0);
}

void TScript::Proc(const std::wstring& name, const std::vector<TVariant>& args) {
    const HRESULT hr = Component.CallProc(name, args);
    if (hr != S_OK) Problems.push_back(L"calling " + name + L" answered " + std::to_wstring(hr));
}

TRun TScript::Run(const std::wstring& method, const std::wstring& event, const std::vector<TVariant>& args,
                  const TRunOptions& options) {
    TRun run = RunUntilEvent(Host, Component, method, event, args, options);
    // A start that was accepted but answered something other than 1 is not a problem here; the
    // caller sees it through Started.
    if (!run.Start.Ok()) Problems.push_back(L"calling " + method + L" answered " + std::to_wstring(run.Start.Hr));
    return run;
}

void TScript::SetInfo(const std::vector<std::wstring>& lines) {
    // The :: is needed because the member of the same name hides the free function.
    const HRESULT hr = ::SetInfo(Host, Component, lines);
    if (hr != S_OK) Problems.push_back(L"writing Информация answered " + std::to_wstring(hr));
}

std::vector<std::wstring> TScript::Info() {
    std::optional<std::vector<std::wstring>> lines = InfoOf(Host, Component);
    // A failed read and an empty list look the same to the caller; InfoOf tells them apart.
    return lines ? *lines : std::vector<std::wstring>();
}
