// The host's own COM objects as the component meets them: the connection object handed to
// Init, the application object behind its "AppDispatch", and the value lists that
// "EvalExpr" creates. Each counts its references, so a test can show that everything the
// component took from the host was given back.
//
// Threading: every object lives on the host's main thread and is called there only.
// Lifetime: THost creates each object with one reference of its own (Count 1) and releases it
// when THost goes; Outside() is what others (the component, a test) still hold.
//
// Name lookup compares names without regard to letter case (Cyrillic included), as the real
// host's script objects do; an unknown name answers DISP_E_UNKNOWNNAME.
#pragma once
#include <windows.h>
#include <oaidl.h>
#include <string>
#include <vector>
#include "HostInterfaces.h"
#include "Owners.h"

class THostApp;
class THostValueList;

// What the host's objects ask of the host that made them. THost answers; declared here, so
// that the objects depend on this and never on THost itself.
class THostServices {
public:
    // "EvalExpr" of the value-list expression: a new list, or null when the host fails it.
    virtual THostValueList* EvalValueList() = 0;
    // "AppDispatch": the application object, or null for an empty value.
    virtual THostApp* AppForConnection() = 0;
    // GetAppMainFrame and GetAppMDIFrame: null when the host offers no window.
    virtual HWND FrameForConnection() = 0;
    virtual HRESULT DeliverExternalEvent(const std::wstring& source, const std::wstring& name,
                                         const std::wstring& data) = 0;
    virtual HRESULT DeliverError(LPCOLESTR propName, const EXCEPINFO* excep) = 0;

protected:
    ~THostServices() = default;
};

// Reference bookkeeping of one host object.
struct TRefCounts {
    LONG AddRefs = 0;   // AddRef calls received
    LONG Releases = 0;  // Release calls received
    LONG Count = 1;     // current count, the host's own reference included
    LONG Outside() const { return Count - 1; }
};

// IUnknown and the empty type-information half of IDispatch, shared by the host's objects.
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

private:
    TRefCounts RefCounts;
};

// A host value list: "ДобавитьЗначение" (value [, representation]), "РазмерСписка" and
// "ПолучитьЗначение" (position from 1). A failing list answers every call with
// DISP_E_EXCEPTION, as a broken script object would.
class THostValueList : public THostDispatch {
public:
    explicit THostValueList(bool failing) : Failing(failing) {}
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* excep, UINT* argErr) override;

    const std::vector<TVariant>& Values() const { return Items; }
    std::vector<std::wstring> Texts() const;  // every value converted to text
    void Add(const VARIANT& value);           // as "ДобавитьЗначение" does
    bool IsFailing() const { return Failing; }
    // Positions asked of "ПолучитьЗначение", in order, as given.
    const std::vector<LONG>& RequestedPositions() const { return Positions; }
    LONG SizeCalls() const { return SizeCallCount; }

protected:
    std::vector<TMember> Members() const override;

private:
    bool Failing;
    std::vector<TVariant> Items;
    std::vector<LONG> Positions;
    LONG SizeCallCount = 0;
};

// The application object: "EvalExpr" of exactly СоздатьОбъект("СписокЗначений") gives a new
// value list; any other text fails with DISP_E_EXCEPTION.
class THostApp : public THostDispatch {
public:
    explicit THostApp(THostServices& host) : Host(host) {}
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* excep, UINT* argErr) override;
    LONG EvalExprRuns() const { return EvalRuns; }
    const std::vector<std::wstring>& Expressions() const { return Texts; }  // every text given
    void ForgetExpressions() { Texts.clear(); }  // THost::ClearRecords: a long run keeps none

protected:
    std::vector<TMember> Members() const override;

private:
    THostServices& Host;
    LONG EvalRuns = 0;
    std::vector<std::wstring> Texts;
};

// The connection object handed to Init: IDispatch with the property "AppDispatch", and the
// services IAsyncEvent, IExtWndsSupport and IErrorLog, all passed on to its host.
class THostConnection : public THostDispatch, public IAsyncEvent, public IExtWndsSupport, public IErrorLog {
public:
    explicit THostConnection(THostServices& host) : Host(host) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        return THostDispatch::QueryInterface(iid, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return THostDispatch::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return THostDispatch::Release(); }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* excep, UINT* argErr) override;

    // IAsyncEvent
    HRESULT STDMETHODCALLTYPE SetEventBufferDepth(long depth) override;
    HRESULT STDMETHODCALLTYPE GetEventBufferDepth(long* depth) override;
    HRESULT STDMETHODCALLTYPE ExternalEvent(BSTR source, BSTR message, BSTR data) override;
    HRESULT STDMETHODCALLTYPE CleanBuffer() override;
    // IExtWndsSupport
    HRESULT STDMETHODCALLTYPE GetAppMainFrame(HWND* window) override;
    HRESULT STDMETHODCALLTYPE GetAppMDIFrame(HWND* window) override;
    HRESULT STDMETHODCALLTYPE CreateAddInWindow(BSTR progId, BSTR name, long style, long exStyle, RECT* rect,
                                                long flags, HWND* window, IDispatch** object) override;
    // IErrorLog
    HRESULT STDMETHODCALLTYPE AddError(LPCOLESTR propName, EXCEPINFO* excep) override;

    IDispatch* AsDispatch() { return static_cast<THostDispatch*>(this); }
    LONG AppDispatchReads() const { return AppReads; }
    LONG EventBufferDepth() const { return BufferDepth; }
    LONG BufferDepthChanges() const { return DepthChanges; }

protected:
    std::vector<TMember> Members() const override;
    void* OtherInterface(REFIID iid) override;

private:
    THostServices& Host;
    LONG AppReads = 0;
    LONG BufferDepth = 1;
    LONG DepthChanges = 0;
};
