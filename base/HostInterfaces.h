// The host's AddIn interfaces: those the component implements (IInitDone, ILanguageExtender)
// and those it takes from the host's connection object (IAsyncEvent, IExtWndsSupport).
// IErrorLog is the standard OLE interface from <oaidl.h>.
// Shared by the component and by any program that hosts it.
#pragma once
#include <windows.h>
#include <oaidl.h>

extern "C" const IID IID_IInitDone;          // {AB634001-F13D-11D0-A459-004095E1DAEA}
extern "C" const IID IID_ILanguageExtender;  // {AB634003-F13D-11D0-A459-004095E1DAEA}
extern "C" const IID IID_IAsyncEvent;        // {AB634004-F13D-11D0-A459-004095E1DAEA}
extern "C" const IID IID_IExtWndsSupport;    // {EFE19EA0-09E4-11D2-A601-008048DA00DE}
extern "C" const CLSID CLSID_Bilanco;        // the component's own fixed class identifier

struct IInitDone : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Init(IDispatch* connection) = 0;
    virtual HRESULT STDMETHODCALLTYPE Done() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetInfo(SAFEARRAY** info) = 0;
};

struct ILanguageExtender : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE RegisterExtensionAs(BSTR* extensionName) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNProps(long* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindProp(BSTR name, long* index) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPropName(long index, long alias, BSTR* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPropVal(long index, VARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPropVal(long index, VARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsPropReadable(long index, BOOL* readable) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsPropWritable(long index, BOOL* writable) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNMethods(long* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindMethod(BSTR name, long* index) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMethodName(long index, long alias, BSTR* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNParams(long index, long* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetParamDefValue(long method, long param, VARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE HasRetVal(long index, BOOL* hasValue) = 0;
    virtual HRESULT STDMETHODCALLTYPE CallAsProc(long index, SAFEARRAY** params) = 0;
    virtual HRESULT STDMETHODCALLTYPE CallAsFunc(long index, VARIANT* result, SAFEARRAY** params) = 0;
};

struct IAsyncEvent : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetEventBufferDepth(long depth) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetEventBufferDepth(long* depth) = 0;
    virtual HRESULT STDMETHODCALLTYPE ExternalEvent(BSTR source, BSTR message, BSTR data) = 0;
    virtual HRESULT STDMETHODCALLTYPE CleanBuffer() = 0;
};

// Only the first operation is used; the other two slots exist so the layout matches the host's.
struct IExtWndsSupport : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetAppMainFrame(HWND* window) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAppMDIFrame(HWND* window) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateAddInWindow(BSTR progId, BSTR name, long style, long exStyle, RECT* rect,
                                                        long flags, HWND* window, IDispatch** object) = 0;
};
