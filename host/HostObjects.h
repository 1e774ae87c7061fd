// The host's COM objects that stand between the component and the host's state: the
// connection object handed to Init and the application object behind its "AppDispatch". Each
// reports what it receives to THostState and asks nothing of the harness above it.
//
// Threading and lifetime: as every host object (HostDispatch.h); THost owns them.
#pragma once
#include <windows.h>
#include <oaidl.h>
#include <string>
#include <vector>
#include "HostDispatch.h"
#include "HostInterfaces.h"
#include "HostState.h"

// The application object: "EvalExpr" of exactly СоздатьОбъект("СписокЗначений") gives a new
// value list; any other text fails with DISP_E_EXCEPTION.
class THostApp : public THostDispatch {
public:
    explicit THostApp(THostState& state) : State(state) {}
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* excep, UINT* argErr) override;
    LONG EvalExprRuns() const { return EvalRuns; }
    const std::vector<std::wstring>& Expressions() const { return Texts; }  // every text given
    void ForgetExpressions() { Texts.clear(); }  // THost::ClearRecords: a long run keeps none

protected:
    std::vector<TMember> Members() const override;

private:
    THostState& State;
    LONG EvalRuns = 0;
    std::vector<std::wstring> Texts;
};

// The connection object handed to Init: IDispatch with the property "AppDispatch", and the
// services IAsyncEvent, IExtWndsSupport and IErrorLog. Events and error reports go to the
// state; the application object and the main frame are the host's, unless the options say the
// host offers none.
class THostConnection : public THostDispatch, public IAsyncEvent, public IExtWndsSupport, public IErrorLog {
public:
    THostConnection(THostState& state, THostApp& app, HWND frame) : State(state), App(app), Frame(frame) {}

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
    HWND OfferedFrame() const;

    THostState& State;
    THostApp& App;
    HWND Frame;
    LONG AppReads = 0;
    LONG BufferDepth = 1;
    LONG DepthChanges = 0;
};
