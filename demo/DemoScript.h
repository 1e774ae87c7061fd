// What a 1C script does with the component, as small typed calls: set and read properties,
// start an operation and wait for its event. Every event and error report is kept for the report.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include "Component.h"
#include "Host.h"

struct TOperationResult {
    bool Started = false;
    bool Ended = false;
    std::wstring Data;  // the event's data: "0", a count, or "-1"
    double Seconds = 0;
    bool Ok() const { return Started && Ended && Data != L"-1"; }
};

class TDemoScript {
public:
    TDemoScript(THost& host, TComponent& component) : Host(host), Component(component) {}

    void Set(const std::wstring& name, const TVariant& value);
    LONG Int(const std::wstring& name);
    double Number(const std::wstring& name);
    std::wstring Text(const std::wstring& name);
    LONG Call(const std::wstring& name, const std::vector<TVariant>& args = {});
    // A method without a value, called as a procedure.
    void Proc(const std::wstring& name, const std::vector<TVariant>& args = {});
    // Starts an operation and pumps the host's loop until its event arrives (or timeoutMs).
    // `tick`, when given, runs about five times a second with the seconds elapsed.
    TOperationResult Run(const std::wstring& method, const std::wstring& event, const std::vector<TVariant>& args,
                         unsigned timeoutMs, const std::function<void(double)>& tick = {});
    // Info lines through a host value list.
    void SetInfoLines(const std::vector<std::wstring>& lines);
    std::vector<std::wstring> InfoLines();

    std::vector<std::wstring> Problems;  // calls that answered a failure

private:
    THost& Host;
    TComponent& Component;
};
