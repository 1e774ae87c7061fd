// The primitives of the component's calls to the host: its texts, error reports, external events
// and late-bound calls on host objects (the value lists build on these, in component/).
// All of it runs on the host's main thread.
#pragma once
#include <windows.h>
#include <oaidl.h>
#include <cstdint>
#include <stdexcept>
#include <string>
#include "HostInterfaces.h"
#include "Owners.h"

// "Ponderant": the extension's name, the source of every error report and the source an object's
// events carry until its script names another.
extern const char* const SourceName;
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
HRESULT SendExternalEvent(IAsyncEvent* events, const std::string& source, const std::string& name,
                          const std::string& data);

// A late-bound call by name. args holds at most one argument. propertyRead invokes as method
// and property read at once. Raises EHostCall on any failure.
TVariant LateCall(const VARIANT& target, const char* name, bool propertyRead, VARIANT* arg = nullptr);

// A text argument for a late-bound call.
TVariant TextArgument(const std::string& text);

// Holds a reference on a COM object for the life of a frame that can call out to the host (an
// event, an error report, a value list), or run a handler that does: the script may let go of
// the object in there, and the frame still works on it when the call returns.
class TKeepAlive {
public:
    explicit TKeepAlive(IUnknown& object) : Object(object) { Object.AddRef(); }
    ~TKeepAlive() { Object.Release(); }  // may be the last reference: nothing is touched after
    TKeepAlive(const TKeepAlive&) = delete;
    TKeepAlive& operator=(const TKeepAlive&) = delete;

private:
    IUnknown& Object;
};
