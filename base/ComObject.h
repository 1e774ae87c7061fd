// The IUnknown of the component's COM objects, and the IDispatch that the component offers
// without supporting it: generic plumbing, so that an object's own code holds only its own work.
#pragma once
#include <windows.h>
#include <oaidl.h>

// An object implementing TInterfaces...: one reference count for all of them, and QueryInterface
// over the interfaces its FindInterface names. Release at zero deletes the object.
template <class... TInterfaces>
class TComObject : public TInterfaces... {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = FindInterface(iid);
        if (!*object) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&RefCount)); }
    ULONG STDMETHODCALLTYPE Release() override {
        LONG n = InterlockedDecrement(&RefCount);
        if (n == 0) delete this;
        return ULONG(n);
    }

protected:
    TComObject() = default;
    virtual ~TComObject() = default;
    TComObject(const TComObject&) = delete;
    TComObject& operator=(const TComObject&) = delete;

    // The object as the interface iid names (IUnknown included), or null for one it lacks.
    virtual void* FindInterface(REFIID iid) = 0;

    // For a destructor that still calls out: the references taken and given back meanwhile must
    // not bring the count to zero a second time.
    void HoldDuringTeardown() { RefCount = 1; }

private:
    LONG RefCount = 0;
};

// An IDispatch every operation of which answers E_NOTIMPL.
struct TNoDispatch : IDispatch {
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
};
