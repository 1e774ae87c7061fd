#include "HostObjects.h"
#include "ComFirewall.h"
#include "Variants.h"

namespace {

const wchar_t* const HostSource = L"1C:Enterprise host stand-in";
const wchar_t* const ValueListExpression = L"СоздатьОбъект(\"СписокЗначений\")";

enum : DISPID {
    IdAppDispatch = 1,
    IdEvalExpr = 1,
    IdAddValue = 1,
    IdListSize = 2,
    IdGetValue = 3,
};

bool SameNameIgnoringCase(const wchar_t* a, const wchar_t* b) {
    return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, a, -1, b, -1) == CSTR_EQUAL;
}

UINT ArgCount(const DISPPARAMS* params) { return params ? params->cArgs : 0; }

// Argument n counted from the first one the script wrote (DISPPARAMS holds them in reverse).
const VARIANT& Arg(const DISPPARAMS* params, UINT n) { return params->rgvarg[params->cArgs - 1 - n]; }

}  // namespace

// ---- THostDispatch

HRESULT THostDispatch::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch))
        *object = static_cast<IDispatch*>(this);
    else
        *object = OtherInterface(iid);
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG THostDispatch::AddRef() {
    ++RefCounts.AddRefs;
    return static_cast<ULONG>(++RefCounts.Count);
}

ULONG THostDispatch::Release() {
    ++RefCounts.Releases;
    LONG left = --RefCounts.Count;
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

HRESULT THostDispatch::GetTypeInfoCount(UINT* count) {
    if (count) *count = 0;
    return S_OK;
}

HRESULT THostDispatch::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) *info = nullptr;
    return DISP_E_BADINDEX;
}

HRESULT THostDispatch::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (!names || !ids) return E_POINTER;
    if (count == 0) return S_OK;
    for (UINT i = 0; i < count; ++i)
        ids[i] = DISPID_UNKNOWN;
    if (count > 1 || !names[0]) return DISP_E_UNKNOWNNAME;  // no named arguments anywhere
    for (const TMember& m : Members()) {
        if (SameNameIgnoringCase(names[0], m.Name)) {
            ids[0] = m.Id;
            return S_OK;
        }
    }
    return DISP_E_UNKNOWNNAME;
}

HRESULT THostDispatch::Raise(EXCEPINFO* excep, const std::wstring& description) {
    if (excep) {
        *excep = EXCEPINFO{};
        excep->wCode = 1001;
        excep->bstrSource = SysAllocString(HostSource);
        excep->bstrDescription = SysAllocStringLen(description.data(), static_cast<UINT>(description.size()));
        excep->scode = E_FAIL;
    }
    return DISP_E_EXCEPTION;
}

// ---- THostValueList

std::vector<THostDispatch::TMember> THostValueList::Members() const {
    return {{L"ДобавитьЗначение", IdAddValue}, {L"РазмерСписка", IdListSize}, {L"ПолучитьЗначение", IdGetValue}};
}

std::vector<std::wstring> THostValueList::Texts() const {
    std::vector<std::wstring> r;
    for (const TVariant& v : Items)
        r.push_back(VariantText(*v.Ptr()));
    return r;
}

void THostValueList::Add(const VARIANT& value) {
    TVariant copy;
    VariantCopyInd(&copy, const_cast<VARIANT*>(&value));
    Items.push_back(copy);
}

HRESULT THostValueList::Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                               EXCEPINFO* excep, UINT*) {
    return ComFirewall([&]() -> HRESULT {
        if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
        if (params && params->cNamedArgs) return DISP_E_NONAMEDARGS;
        if (!(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) return DISP_E_MEMBERNOTFOUND;
        if (result) VariantInit(result);
        UINT n = ArgCount(params);
        switch (id) {
        case IdAddValue:
            if (n < 1 || n > 2) return DISP_E_BADPARAMCOUNT;
            if (Failing) return Raise(excep, L"Список значений недоступен.");
            Add(Arg(params, 0));
            return S_OK;
        case IdListSize:
            if (n != 0) return DISP_E_BADPARAMCOUNT;
            ++SizeCallCount;
            if (Failing) return Raise(excep, L"Список значений недоступен.");
            if (result) {
                result->vt = VT_I4;
                result->lVal = static_cast<LONG>(Items.size());
            }
            return S_OK;
        case IdGetValue: {
            if (n != 1) return DISP_E_BADPARAMCOUNT;
            TVariant position;
            if (FAILED(VariantChangeType(&position, const_cast<VARIANT*>(&Arg(params, 0)), 0, VT_I4)))
                return DISP_E_TYPEMISMATCH;
            LONG at = position.Ref().lVal;
            Positions.push_back(at);
            if (Failing) return Raise(excep, L"Список значений недоступен.");
            if (at < 1 || at > static_cast<LONG>(Items.size())) return Raise(excep, L"Неверный индекс.");
            if (result) VariantCopy(result, const_cast<VARIANT*>(Items[at - 1].Ptr()));
            return S_OK;
        }
        default: return DISP_E_MEMBERNOTFOUND;
        }
    });
}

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
        ++EvalRuns;
        std::wstring text = VariantText(Arg(params, 0));
        Texts.push_back(text);
        THostValueList* list = text == ValueListExpression ? Host.EvalValueList() : nullptr;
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
        if (!(flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD))) return DISP_E_MEMBERNOTFOUND;
        if (ArgCount(params) != 0) return DISP_E_BADPARAMCOUNT;
        ++AppReads;
        if (!result) return S_OK;
        VariantInit(result);
        THostApp* app = Host.AppForConnection();
        if (!app) return S_OK;
        result->vt = VT_DISPATCH;
        result->pdispVal = app;
        app->AddRef();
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
    return ComFirewall([&] { return Host.DeliverExternalEvent(BstrText(source), BstrText(message), BstrText(data)); });
}

HRESULT THostConnection::CleanBuffer() { return S_OK; }

HRESULT THostConnection::GetAppMainFrame(HWND* window) {
    if (!window) return E_POINTER;
    *window = Host.FrameForConnection();
    return S_OK;
}

HRESULT THostConnection::GetAppMDIFrame(HWND* window) {
    if (!window) return E_POINTER;
    *window = Host.FrameForConnection();
    return S_OK;
}

HRESULT THostConnection::CreateAddInWindow(BSTR, BSTR, long, long, RECT*, long, HWND* window, IDispatch** object) {
    if (window) *window = nullptr;
    if (object) *object = nullptr;
    return E_NOTIMPL;
}

HRESULT THostConnection::AddError(LPCOLESTR propName, EXCEPINFO* excep) {
    return ComFirewall([&] { return Host.DeliverError(propName, excep); });
}
