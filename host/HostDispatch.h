// The part every host object shares: IUnknown with counted references, the empty
// type-information half of IDispatch, name lookup, and how the host raises a failure of its own.
//
// Threading: the host's main thread only.
// Lifetime: an object starts with one reference, its owner's (Count 1), and deletes itself when
// the last is released; Outside() is what others (the component, a test) still hold.
//
// Name lookup compares names without regard to letter case (Cyrillic included), as the real
// host's script objects do; an unknown name answers DISP_E_UNKNOWNNAME.
#pragma once
#include <windows.h>
#include <oaidl.h>
#include <string>
#include <vector>

// Reference bookkeeping of one host object.
struct TRefCounts {
    LONG AddRefs = 0;   // AddRef calls received
    LONG Releases = 0;  // Release calls received
    LONG Count = 1;     // current count, the owner's reference included
    LONG Outside() const { return Count - 1; }
};

class THostDispatch : public IDispatch {
public:
    virtual ~THostDispatch() = default;
    const TRefCounts& Refs() const { return RefCounts; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;

protected:
    struct TMember {
        const wchar_t* Name;
        DISPID Id;
    };
    // The members that GetIDsOfNames knows; identifiers start at 1 (never DISPID_VALUE).
    virtual std::vector<TMember> Members() const = 0;
    // The other interfaces this object answers besides IUnknown and IDispatch (null if none).
    virtual void* OtherInterface(REFIID iid) { return nullptr; }
    // Fills excep (when given) with a failure of the host's own and answers DISP_E_EXCEPTION.
    static HRESULT Raise(EXCEPINFO* excep, const std::wstring& description);

    static UINT ArgCount(const DISPPARAMS* params) { return params ? params->cArgs : 0; }
    // Argument n counted from the first one the script wrote (DISPPARAMS holds them in reverse).
    static const VARIANT& Arg(const DISPPARAMS* params, UINT n) { return params->rgvarg[params->cArgs - 1 - n]; }

private:
    TRefCounts RefCounts;
};
