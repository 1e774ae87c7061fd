// Services the component takes from the host: error reports, external events, and the host's
// value lists reached by late-bound calls on the host application object.
// All of it runs on the host's main thread.
#pragma once
#include <windows.h>
#include <oaidl.h>
#include <cstdint>
#include <stdexcept>
#include <string>
#include "HostInterfaces.h"
#include "../base/Owners.h"

extern const char* const SourceName;  // "Ponderant"
constexpr uint16_t ComponentErrorCode = 1006;

// A late-bound call on a host object failed (unknown name, failing Invoke, not an object).
class EHostCall : public std::runtime_error {
public:
    explicit EHostCall(const std::string& message) : std::runtime_error(message) {}
};

// Text of the component (system ANSI code page) to and from UTF-16.
std::wstring AnsiToWide(const std::string& text);
std::string WideToAnsi(const wchar_t* text, size_t length);
TBstr AnsiToBstr(const std::string& text);

// Hands one report to the error log. A missing log drops the report.
void ReportError(IErrorLog* log, const std::string& source, uint16_t code, const std::string& message);

// ExternalEvent(source, name, data). Answers the host's HRESULT.
HRESULT SendExternalEvent(IAsyncEvent* events, const std::string& name, const std::string& data);

// A late-bound call by name. args holds at most one argument. propertyRead invokes as method
// and property read at once. Raises EHostCall on any failure.
TVariant LateCall(const VARIANT& target, const char* name, bool propertyRead, VARIANT* arg = nullptr);

// Value lists of the host, made by the host's application object `app`. Each raises EHostCall
// when the host call fails.
TVariant CreateValueList(const VARIANT& app);
void AddListValue(const VARIANT& list, const std::string& text);
int32_t ListSize(const VARIANT& list);
std::string ListValue(const VARIANT& list, int32_t position);
