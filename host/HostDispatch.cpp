/*
 * Implements the parts of IUnknown and IDispatch that the host's objects have in common, leaving
 * Invoke to the derived classes. They supply their names through Members and further interfaces
 * through OtherInterface; a caller turns a name into a number here and passes that number to the
 * derived Invoke. The counts are plain integers, so calls must stay on one thread.
 */
#include "HostDispatch.h"

namespace {

const wchar_t* const HostSource = L"1C:Enterprise host stand-in";

bool SameNameIgnoringCase(const wchar_t* a, const wchar_t* b) {
    return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, a, -1, b, -1) == CSTR_EQUAL;
}

}  // namespace

HRESULT THostDispatch::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch))
        *object = static_cast<IDispatch*>(this);
    else
        *object = OtherInterface(iid);
    if (!*object) return E_NOINTERFACE;
    // The new pointer carries its own reference, including one that OtherInterface supplied.
    AddRef();
    return S_OK;
}

ULONG THostDispatch::AddRef() {
    ++RefCounts.AddRefs;
    return static_cast<ULONG>(++RefCounts.Count);
}

ULONG THostDispatch::Release() {
    ++RefCounts.Releases;
    // The count is copied first because RefCounts is gone after the delete.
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
        // Both strings are newly allocated and pass to the caller, who frees them.
        excep->bstrSource = SysAllocString(HostSource);
        excep->bstrDescription = SysAllocStringLen(description.data(), static_cast<UINT>(description.size()));
        excep->scode = E_FAIL;
    }
    return DISP_E_EXCEPTION;
}
