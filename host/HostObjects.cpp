/*
 * Answers the component's calls on the application and connection objects and passes what it
 * reports on to State. The component reads the application object from the connection, then has it
 * evaluate an expression to obtain a value list. Object pointers handed out through a result carry
 * a reference that the receiver must release.
 */
#include "HostObjects.h"
#include "ComFirewall.h"
#include "Variants.h"

namespace {

const wchar_t* const ValueListExpression = L"СоздатьОбъект(\"СписокЗначений\")";

// The two numbers may be equal because each belongs to a different object, with its own Members
// and Invoke.
enum : DISPID {
    IdAppDispatch = 1,
    IdEvalExpr = 1,
};

}  // namespace

// ---- THostApp

std::vector<THostDispatch::TMember> THostApp::Members() const { return {{L"EvalExpr", IdEvalExpr}}; }

HRESULT THostApp::Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                         UINT*) {
    return ComFirewall([&]() -> HRESULT {
        if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
        if (id != IdEvalExpr) return DISP_E_MEMBERNOTFOUND;
        if (params && params->cNamedArgs) return DISP_E_NONAMEDARGS;
        if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
        if (result) VariantInit(result);
        if (ArgCount(params) != 1) return DISP_E_BADPARAMCOUNT;
        // Counting and recording come before the evaluation, so an expression that fails is on
        // record too.
        ++EvalRuns;
        std::wstring text = VariantText(Arg(params, 0));
        Texts.push_back(text);
        // Nothing is parsed: only this exact text, spacing and letter case included, yields a
        // list. A null from EvalValueList takes the same failure path as an unknown expression.
        THostValueList* list = text == ValueListExpression ? State.EvalValueList() : nullptr;
        if (!list) return Raise(excep, L"Ошибка при вычислении выражения: " + text);
        if (result) {
            result->vt = VT_DISPATCH;
            result->pdispVal = list;
            list->AddRef();
        }
        return S_OK;
    });
}

// ---- THostConnection

std::vector<THostDispatch::TMember> THostConnection::Members() const { return {{L"AppDispatch", IdAppDispatch}}; }

void* THostConnection::OtherInterface(REFIID iid) {
    // Each cast selects the base whose method table the caller expects; a plain conversion of this
    // to void* would lose that. QueryInterface adds the reference.
    if (IsEqualIID(iid, IID_IAsyncEvent)) return static_cast<IAsyncEvent*>(this);
    if (IsEqualIID(iid, IID_IExtWndsSupport)) return static_cast<IExtWndsSupport*>(this);
    if (IsEqualIID(iid, IID_IErrorLog)) return static_cast<IErrorLog*>(this);
    return nullptr;
}

HRESULT THostConnection::Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                EXCEPINFO*, UINT*) {
    return ComFirewall([&]() -> HRESULT {
        if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
        if (id != IdAppDispatch) return DISP_E_MEMBERNOTFOUND;
        // Either flag will do, since automation callers often combine property get with method
        // call.
        if (!(flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD))) return DISP_E_MEMBERNOTFOUND;
        if (ArgCount(params) != 0) return DISP_E_BADPARAMCOUNT;
        ++AppReads;
        if (!result) return S_OK;
        VariantInit(result);
        // The read succeeds but leaves VT_EMPTY, so a caller must check the type as well as the
        // HRESULT.
        if (State.Options().AppDispatchGivesEmpty) return S_OK;
        result->vt = VT_DISPATCH;
        result->pdispVal = &App;
        App.AddRef();
        return S_OK;
    });
}

HRESULT THostConnection::SetEventBufferDepth(long depth) {
    BufferDepth = depth;
    ++DepthChanges;
    return S_OK;
}

HRESULT THostConnection::GetEventBufferDepth(long* depth) {
    if (!depth) return E_POINTER;
    *depth = BufferDepth;
    return S_OK;
}

HRESULT THostConnection::ExternalEvent(BSTR source, BSTR message, BSTR data) {
    // Passing this lets WaitForEvent tell apart events of the same name from different components.
    return ComFirewall(
        [&] { return State.ReceiveExternalEvent(BstrText(source), BstrText(message), BstrText(data), this); });
}

HRESULT THostConnection::CleanBuffer() { return S_OK; }

HRESULT THostConnection::GetAppMainFrame(HWND* window) {
    if (!window) return E_POINTER;
    *window = OfferedFrame();
    return S_OK;
}

HRESULT THostConnection::GetAppMDIFrame(HWND* window) {
    if (!window) return E_POINTER;
    *window = OfferedFrame();
    return S_OK;
}

// The option is read at each request, so a change applies to the next one; with NoMainFrame set,
// the callers still answer S_OK, with a null window.
HWND THostConnection::OfferedFrame() const { return State.Options().NoMainFrame ? nullptr : Frame; }

HRESULT THostConnection::CreateAddInWindow(BSTR, BSTR, long, long, RECT*, long, HWND* window, IDispatch** object) {
    // The outputs are cleared although the call fails, so the caller is not left with stale
    // values.
    if (window) *window = nullptr;
    if (object) *object = nullptr;
    return E_NOTIMPL;
}

HRESULT THostConnection::AddError(LPCOLESTR propName, EXCEPINFO* excep) {
    return ComFirewall([&] { return State.ReceiveError(propName, excep); });
}
