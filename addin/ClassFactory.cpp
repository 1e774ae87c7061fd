// The class factory and the library's exports: one class, TBilanco, made anew on every request.
#include <new>
#include "AddInObj.h"
#include "ComServer.h"
#include "HostInterfaces.h"

namespace ComServer {

// DllMain sets this on process attach. ServerPath in Registration.cpp passes it to
// GetModuleFileNameA, where a null handle would give the host program's path instead of this
// library's.
HINSTANCE Module = nullptr;
const char* const ServerName = "AddIn";
const char* const ClassName = "Bilanco";
const char* const Description = "V7 AddIn 2.0";

namespace {
LONG LiveObjects = 0;
LONG ServerLocks = 0;
LONG FactoryReferences = 0;
}  // namespace

// Called from TBilanco's constructor, and ObjectDestroyed from its destructor, so a component
// counts for its whole lifetime, including teardown.
void ObjectCreated() { InterlockedIncrement(&LiveObjects); }
void ObjectDestroyed() { InterlockedDecrement(&LiveObjects); }
void Lock(bool lock) { lock ? InterlockedIncrement(&ServerLocks) : InterlockedDecrement(&ServerLocks); }
// Any one nonzero count keeps the library loaded: with no component alive and no lock, a client
// still holding the factory makes FactoryReferences 1 and the answer false.
bool CanUnload() { return LiveObjects == 0 && ServerLocks == 0 && FactoryReferences == 0; }

namespace {

class TClassFactory : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory)) return E_NOINTERFACE;
        *object = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    // The factory is static: its count is only the outside references DllCanUnloadNow needs.
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&FactoryReferences)); }
    // Reaching zero deletes nothing; it only stops the factory from holding the library in memory.
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(InterlockedDecrement(&FactoryReferences)); }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        TBilanco* component = new (std::nothrow) TBilanco;
        if (!component) return E_OUTOFMEMORY;
        // This reference spans the QueryInterface. If the interface is refused, Release drops the
        // last reference and the component goes; if it is granted, the caller's own reference
        // remains.
        component->AddRef();
        HRESULT hr = component->QueryInterface(iid, object);
        component->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        Lock(lock != FALSE);
        return S_OK;
    }
};

TClassFactory Factory;

}  // namespace
}  // namespace ComServer

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        ComServer::Module = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!IsEqualCLSID(clsid, CLSID_Bilanco)) return CLASS_E_CLASSNOTAVAILABLE;
    // A successful answer already carries the caller's reference, counted in FactoryReferences.
    return ComServer::Factory.QueryInterface(iid, object);
}

HRESULT STDAPICALLTYPE DllCanUnloadNow() { return ComServer::CanUnload() ? S_OK : S_FALSE; }

}  // extern "C"
