/*
 * Drives the component the way a script would and notes what went wrong instead of stopping.
 * Property writes and method calls go to the component, and an answer that is not a success adds a
 * line to Problems while the script carries on. An operation is a call followed by a wait for its
 * event in the host's loop; info lines travel as a value list that the host owns.
 */
#include "DemoScript.h"
#include "HostObjects.h"
#include "Variants.h"

void TDemoScript::Set(const std::wstring& name, const TVariant& value) {
    HRESULT hr = Component.Set(name, value);
    if (hr != S_OK) Problems.push_back(L"writing " + name + L" answered " + std::to_wstring(hr));
}

LONG TDemoScript::Int(const std::wstring& name) { return Component.Get(name).Int(); }

double TDemoScript::Number(const std::wstring& name) {
    TCallResult r = Component.Get(name);
    TVariant converted;
    // A value that cannot become a number reads as 0 and adds nothing to Problems.
    if (FAILED(VariantChangeType(&converted, const_cast<VARIANT*>(r.Value.Ptr()), 0, VT_R8))) return 0;
    return converted.Ptr()->dblVal;
}

std::wstring TDemoScript::Text(const std::wstring& name) { return Component.Get(name).Text(); }

LONG TDemoScript::Call(const std::wstring& name, const std::vector<TVariant>& args) {
    TCallResult r = Component.Call(name, args);
    if (!r.Ok()) Problems.push_back(L"calling " + name + L" answered " + std::to_wstring(r.Hr));
    return r.Int(0);
}

void TDemoScript::Proc(const std::wstring& name, const std::vector<TVariant>& args) {
    HRESULT hr = Component.CallProc(name, args);
    if (hr != S_OK) Problems.push_back(L"calling " + name + L" answered " + std::to_wstring(hr));
}

TOperationResult TDemoScript::Run(const std::wstring& method, const std::wstring& event,
                                  const std::vector<TVariant>& args, unsigned timeoutMs,
                                  const std::function<void(double)>& tick) {
    constexpr DWORD SliceMs = 200;
    TOperationResult result;
    auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    // The clock already runs here, so Seconds includes the call itself. Any answer but 1 skips the
    // wait.
    result.Started = Call(method, args) == 1;
    while (result.Started && !result.Ended && elapsed() * 1000 < timeoutMs) {
        // With a tick the wait is cut into 200 ms slices, so the timeout may be overrun by part of
        // a slice; without one a single wait takes it whole.
        auto delivered = Host.WaitForEvent(event, tick ? SliceMs : timeoutMs);
        result.Ended = delivered.has_value();
        if (delivered)
            result.Data = delivered->Data;
        else if (tick)
            tick(elapsed());
    }
    result.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

void TDemoScript::SetInfoLines(const std::vector<std::wstring>& lines) {
    THostValueList& list = Host.NewValueList();
    for (const std::wstring& line : lines)
        list.Add(*VText(line).Ptr());
    Set(L"Информация", VDispatch(&list));
}

std::vector<std::wstring> TDemoScript::InfoLines() {
    TCallResult r = Component.Get(L"Информация");
    // pdispVal is read only when the type says it holds one; an unknown list gives no lines.
    THostValueList* list = r.Type() == VT_DISPATCH ? Host.FindValueList(r.Value.Ptr()->pdispVal) : nullptr;
    return list ? list->Texts() : std::vector<std::wstring>();
}
