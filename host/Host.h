// THost: plays the 1C:Enterprise 7.7 host's side for the component. It registers the DLL the
// way the host does (loads it and calls DllRegisterServer), creates the component through COM
// from "AddIn.Bilanco", connects it with a connection object of its own, runs the host's
// message loop and records every external event and error report the component sends.
//
// Threading: one THost per process, on the thread that created it (the host's main thread);
// every call of THost, TComponent and the host objects happens on that thread. The main frame
// window belongs to it, and the component's cross-thread calls run only while this thread
// pumps messages (Pump, WaitForEvent, WaitUntil).
//
// One per process: the component replaces the main frame's window procedure once per process
// and never again, so a second main frame would never see the component's wake-up messages.
// Shared() gives the process's host; a tool may also construct its own single THost.
#pragma once
#include <windows.h>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "HostObjects.h"

class TComponent;

// One external event as the script receives it.
struct THostEvent {
    std::wstring Source;
    std::wstring Name;
    std::wstring Data;
    bool DuringCall = false;  // delivered inside ExternalEvent (else later, from the message loop)
};

// One ExternalEvent call as the component made it, and the answer the host gave.
struct THostEventCall {
    std::wstring Source;
    std::wstring Name;
    std::wstring Data;
    HRESULT Answer = S_OK;
};

// One error report received through IErrorLog::AddError, its texts copied out.
struct THostError {
    WORD Code = 0;      // wCode
    WORD Reserved = 0;  // wReserved
    SCODE Scode = 0;
    std::wstring Source;
    std::wstring Description;
    std::wstring HelpFile;
    DWORD HelpContext = 0;
    bool SourceNull = true, DescriptionNull = true, HelpFileNull = true;
    bool ReservedPointersNull = true;  // pvReserved and pfnDeferredFillIn
    bool ExcepInfoNull = false;        // AddError was given no record at all
    bool PropNameNull = false;         // the property-name pointer was null
    std::wstring PropName;
};

// One message as the main frame's own window procedure received it.
struct TFrameMessage {
    UINT Message;
    WPARAM WParam;
    LPARAM LParam;
};

enum class TEventDelivery {
    DuringCall,  // the script's handler runs inside ExternalEvent
    AfterCall,   // ExternalEvent returns first; the message loop delivers the event later
};

struct THostOptions {
    TEventDelivery Delivery = TEventDelivery::DuringCall;
    // The answer ExternalEvent gives; a failure answer delivers nothing (a failing host).
    HRESULT ExternalEventAnswer = S_OK;
    // The script's external-event handler (may call into the component).
    std::function<void(const THostEvent&)> OnEvent;
    // "AppDispatch" gives an empty value instead of the application object.
    bool AppDispatchGivesEmpty = false;
    // GetAppMainFrame gives no window (a host that has none to offer).
    bool NoMainFrame = false;
    // "EvalExpr" fails whatever it is given.
    bool FailEvalExpr = false;
};

class THost : private THostServices {
public:
    THost();   // CoInitialize (apartment), the main frame window, the host's objects
    ~THost();  // releases the host's own references, CoUninitialize
    THost(const THost&) = delete;
    THost& operator=(const THost&) = delete;

    // The process's host, made on first use on the calling thread and kept for the process.
    static THost& Shared();

    // The component DLL: the environment variable BILANCO_DLL if set (a Unix path beginning
    // with '/' is taken on drive Z:), else Bilanco.dll in the executable's folder or the
    // nearest of its parents that has one. Empty when none is found.
    static std::wstring ComponentPath();

    // ---- Registration, as the host does it: load the DLL, call its export. The module stays
    // loaded. Each answers the export's HRESULT (E_FAIL when the DLL or export is missing).
    HRESULT RegisterComponent(const std::wstring& path = ComponentPath());
    HRESULT UnregisterComponent();
    // Registers once per process; later calls answer the first answer.
    HRESULT EnsureRegistered();
    HMODULE ComponentModule() const { return Module; }
    const std::wstring& RegisteredPath() const { return ModulePath; }

    // ---- Creation: CLSIDFromProgID("AddIn.Bilanco"), CoCreateInstance (in-process), Init with
    // a new connection object, GetInfo, ILanguageExtender, RegisterExtensionAs. Null on a
    // failure; LastCreateResult tells which HRESULT.
    std::unique_ptr<TComponent> CreateComponent();
    HRESULT LastCreateResult() const { return CreateResult; }

    // ---- The message loop.
    // Dispatches every message already queued for this thread.
    void PumpPending();
    // Pumps for ms milliseconds.
    void Pump(DWORD ms);
    // Pumps until done() holds or timeoutMs passes; answers done()'s last value.
    bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs);
    // Pumps until an event of this name that no earlier wait took is delivered, and takes it.
    // Nothing when timeoutMs passes first.
    std::optional<THostEvent> WaitForEvent(const std::wstring& name, DWORD timeoutMs);

    // ---- Records, in order of arrival.
    const std::vector<THostEvent>& Events() const { return DeliveredEvents; }
    const std::vector<THostEventCall>& EventCalls() const { return Calls; }
    const std::vector<THostError>& Errors() const { return ErrorReports; }
    const std::vector<TFrameMessage>& FrameMessages() const { return Messages; }
    // The frame messages of one number.
    std::vector<TFrameMessage> FrameMessages(UINT message) const;
    // Forgets every record (the application object's expressions too) and resets the options
    // (and the frame answers) to their start.
    void ClearRecords();

    THostOptions& Options() { return HostOptions; }

    // ---- The main frame: a top-level ANSI window of this thread (like the real host's). Its
    // own procedure records every message and answers DefWindowProcA, or the answer set here.
    HWND MainFrame() const { return Frame; }
    void SetFrameAnswer(UINT message, LRESULT result) { FrameAnswers[message] = result; }
    // The frame's own window procedure, for comparing with what the window now has.
    static WNDPROC FrameProcedure();

    // ---- The host's objects.
    THostApp& App() { return *AppObject; }
    // A new value list owned by the host (one reference of its own), e.g. for a test to pass
    // into a property; a failing one answers every call with a failure.
    THostValueList& NewValueList(bool failing = false);
    // Lets go of every value list that nobody but the host holds any more, so that a long run
    // does not keep every list it ever made.
    void DropUnusedValueLists();
    // The host's value list behind an object the component handed back (null if not one).
    THostValueList* FindValueList(IDispatch* object) const;
    const std::vector<THostValueList*>& ValueLists() const { return Lists; }
    // Every connection object made, in order (one per CreateComponent).
    const std::vector<THostConnection*>& Connections() const { return ConnectionObjects; }
    // References held outside the host on all its objects together (0: everything given back).
    LONG OutsideReferences() const;

    // ---- Called by the connection object.
    HRESULT ReceiveExternalEvent(const std::wstring& source, const std::wstring& name, const std::wstring& data);
    HRESULT ReceiveError(LPCOLESTR propName, const EXCEPINFO* excep);

private:
    // THostServices: what the host's objects ask.
    THostValueList* EvalValueList() override;
    THostApp* AppForConnection() override;
    HWND FrameForConnection() override;
    HRESULT DeliverExternalEvent(const std::wstring& source, const std::wstring& name,
                                 const std::wstring& data) override;
    HRESULT DeliverError(LPCOLESTR propName, const EXCEPINFO* excep) override;

    static LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ServiceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Deliver(const THostEvent& event);
    void DeliverPosted();

    bool ComInitialized = false;
    HWND Frame = nullptr;
    HWND Service = nullptr;  // message-only window that delivers posted events
    HMODULE Module = nullptr;
    std::wstring ModulePath;
    std::optional<HRESULT> FirstRegistration;
    HRESULT CreateResult = S_OK;
    THostOptions HostOptions;
    std::map<UINT, LRESULT> FrameAnswers;
    std::vector<THostEvent> DeliveredEvents;
    std::vector<bool> Taken;  // per delivered event: a wait took it
    std::vector<THostEvent> Posted;
    std::vector<THostEventCall> Calls;
    std::vector<THostError> ErrorReports;
    std::vector<TFrameMessage> Messages;
    THostApp* AppObject = nullptr;
    std::vector<THostValueList*> Lists;
    std::vector<THostConnection*> ConnectionObjects;
};
