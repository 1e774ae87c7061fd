/*
 * Carries text and calls between the component, which keeps ANSI strings, and the host, which
 * takes BSTRs and VARIANTs. Reports and events convert their text, lend it to the host for one
 * call and free it afterwards. LateCall resolves a name to its DISPID, invokes it and turns each
 * failure into EHostCall.
 */
#include "AddInLib.h"

const char* const SourceName = "Ponderant";

std::wstring AnsiToWide(const std::string& text) {
    if (text.empty()) return std::wstring();
    // A conversion the system refuses (it answers 0) gives the empty text.
    const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring wide(size_t(n), L'\0');
    // The length is passed explicitly, so no terminator is counted: four bytes of code page 1251
    // give n = 4 and a string of exactly four characters.
    const int written = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), &wide[0], n);
    wide.resize(written > 0 ? size_t(written) : 0);
    return wide;
}

std::string WideToAnsi(const wchar_t* text, size_t length) {
    if (!text || length == 0) return std::string();
    const int n = WideCharToMultiByte(CP_ACP, 0, text, int(length), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string();
    std::string ansi(size_t(n), '\0');
    const int written = WideCharToMultiByte(CP_ACP, 0, text, int(length), &ansi[0], n, nullptr, nullptr);
    ansi.resize(written > 0 ? size_t(written) : 0);
    return ansi;
}

// The size goes along with the pointer, so a zero character inside the text does not cut it short.
TBstr AnsiToBstr(const std::string& text) {
    std::wstring wide = AnsiToWide(text);
    return TBstr(wide.c_str(), UINT(wide.size()));
}

void ReportError(IErrorLog* log, const std::string& source, uint16_t code, const std::string& message) {
    if (!log) return;
    TBstr bstrSource = AnsiToBstr(source);
    TBstr bstrDescription = AnsiToBstr(message);
    EXCEPINFO info{};
    info.wCode = code;
    // info only borrows the two strings; their TBstr owners outlive the AddError call below.
    info.bstrSource = bstrSource.Get();
    info.bstrDescription = bstrDescription.Get();
    // ComponentErrorCode (1006) therefore reports scode 1, while a code such as 1007 reports 0.
    info.scode = (code == 1006 || code == 1009) ? 1 : 0;
    wchar_t emptyName[1] = {L'\0'};  // the host expects a name, even an empty one
    // The host's log is where errors go: a log that refuses one leaves nowhere else to say so.
    log->AddError(emptyName, &info);
}

HRESULT SendExternalEvent(IAsyncEvent* events, const std::string& source, const std::string& name,
                          const std::string& data) {
    if (!events) return E_POINTER;
    TBstr from = AnsiToBstr(source);
    TBstr message = AnsiToBstr(name);
    TBstr text = AnsiToBstr(data);
    return events->ExternalEvent(from.Get(), message.Get(), text.Get());
}

namespace {

// Takes an object held directly or by reference. The pointer is borrowed without AddRef, so the
// caller's variant must keep the object alive through the call.
IDispatch* TargetObject(const VARIANT& target) {
    if (target.vt == VT_DISPATCH) return target.pdispVal;
    if (target.vt == (VT_DISPATCH | VT_BYREF) && target.ppdispVal) return *target.ppdispVal;
    return nullptr;
}

// Frees what the host put into an EXCEPINFO and keeps its description for the error.
std::string TakeExcepInfo(EXCEPINFO& info) {
    // A server may postpone filling the texts until asked, so this has to run before the
    // description is read.
    if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
    std::string text =
        info.bstrDescription ? WideToAnsi(info.bstrDescription, SysStringLen(info.bstrDescription)) : std::string();
    // Freeing a null string does nothing, so fields left unset are fine. The pointers are not
    // cleared: call this once per EXCEPINFO.
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
    return text;
}

}  // namespace

TVariant LateCall(const VARIANT& target, const char* name, bool propertyRead, VARIANT* arg) {
    IDispatch* object = TargetObject(target);
    if (!object) throw EHostCall(std::string("not an object: ") + name);
    std::wstring wideName = AnsiToWide(name);
    // GetIDsOfNames wants a pointer to non-const text, hence the local copy of the name.
    LPOLESTR names[1] = {&wideName[0]};
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, GetThreadLocale(), &id);
    if (FAILED(hr)) throw EHostCall(std::string("unknown name: ") + name);
    // With no argument the count is 0 and the pointer null; otherwise arg serves as an array of
    // one, still owned by the caller.
    DISPPARAMS params{arg, nullptr, arg ? 1u : 0u, 0};
    TVariant result;
    EXCEPINFO info{};
    UINT argError = 0;
    WORD flags = propertyRead ? WORD(DISPATCH_METHOD | DISPATCH_PROPERTYGET) : WORD(DISPATCH_METHOD);
    hr = object->Invoke(id, IID_NULL, 0, flags, &params, &result, &info, &argError);
    // Taken before the result is checked, so the host's strings are freed on success as well as on
    // failure.
    std::string detail = TakeExcepInfo(info);
    if (FAILED(hr)) throw EHostCall(std::string(name) + " failed: " + detail);
    return result;
}

TVariant TextArgument(const std::string& text) {
    TVariant v;
    v.Ref().vt = VT_BSTR;
    // Release hands the string over to the variant, which frees it; keeping it in the TBstr too
    // would free it twice.
    v.Ref().bstrVal = AnsiToBstr(text).Release();
    return v;
}
