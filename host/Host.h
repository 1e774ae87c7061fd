// THost: plays the 1C:Enterprise 7.7 host's side for the component. It registers the DLL the
// way the host does (loads it and calls DllRegisterServer), creates the component through COM
// from "AddIn.Bilanco", connects it with a connection object of its own and runs the host's
// message loop. It owns the windows, the host's objects (HostObjects.h) and the state they
// report to (HostState.h): every external event and error report the component sends.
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
#include "HostState.h"
#include "Owners.h"

class TComponent;

// One message as the main frame's own window procedure received it.
struct TFrameMessage {
    UINT Message;
    WPARAM WParam;
    LPARAM LParam;
};

class THost {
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
    // a new connection object, GetInfo, ILanguageExtender, RegisterExtensionAs. Null when the
    // object cannot be had or used: the ProgID, CoCreateInstance, IInitDone, Init or
    // ILanguageExtender fails (after Init, Done is called first); LastCreateResult tells which
    // HRESULT. GetInfo and RegisterExtensionAs only report: a component whose answers to them
    // fail still comes back, holding what they gave (Info, ExtensionName; empty on a failure),
    // so that a test can look at those answers itself; LastCreateResult is then
    // RegisterExtensionAs's answer.
    std::unique_ptr<TComponent> CreateComponent();
    HRESULT LastCreateResult() const { return CreateResult; }

    // ---- The message loop.
    // Dispatches every message already queued for this thread.
    void PumpPending();
    // Pumps for ms milliseconds.
    void Pump(DWORD ms);
    // Pumps until done() holds or timeoutMs passes; answers done()'s last value.
    bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs);
    // Pumps until an event of this name that no earlier wait took is delivered, and takes it;
    // with a connection, only an event of the component made with it (TComponent::Connection).
    // Nothing when timeoutMs passes first.
    std::optional<THostEvent> WaitForEvent(const std::wstring& name, DWORD timeoutMs,
                                           const THostConnection* connection = nullptr);

    // ---- Records, in order of arrival.
    const std::vector<THostEvent>& Events() const { return State.Events(); }
    const std::vector<THostEventCall>& EventCalls() const { return State.EventCalls(); }
    const std::vector<THostError>& Errors() const { return State.Errors(); }
    const std::vector<TFrameMessage>& FrameMessages() const { return Messages; }
    // The frame messages of one number.
    std::vector<TFrameMessage> FrameMessages(UINT message) const;
    // Forgets every record (the application object's expressions too) and resets the options
    // (and the frame answers) to their start.
    void ClearRecords();

    THostOptions& Options() { return State.Options(); }

    // ---- The main frame: a top-level ANSI window of this thread (like the real host's). Its
    // own procedure records every message and answers DefWindowProcA, or the answer set here.
    HWND MainFrame() const { return Frame.Get(); }
    void SetFrameAnswer(UINT message, LRESULT result) { FrameAnswers[message] = result; }
    // The frame's own window procedure, for comparing with what the window now has.
    static WNDPROC FrameProcedure();

    // ---- The host's objects.
    THostApp& App() { return *AppObject.Get(); }
    // A new value list owned by the host (one reference of its own), e.g. for a test to pass
    // into a property; a failing one answers every call with a failure.
    THostValueList& NewValueList(bool failing = false) { return State.NewValueList(failing); }
    // Lets go of every value list that nobody but the host holds any more, so that a long run
    // does not keep every list it ever made.
    void DropUnusedValueLists() { State.DropUnusedValueLists(); }
    // The host's value list behind an object the component handed back (null if not one).
    THostValueList* FindValueList(IDispatch* object) const { return State.FindValueList(object); }
    std::vector<THostValueList*> ValueLists() const { return State.ValueLists(); }
    // Every connection object made, in order (one per CreateComponent).
    std::vector<THostConnection*> Connections() const;
    // References held outside the host on all its objects together (0: everything given back).
    LONG OutsideReferences() const;

private:
    static LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ServiceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Entered first and left last, after every host object has gone.
    struct TApartment {
        TApartment();
        ~TApartment();
        TApartment(const TApartment&) = delete;
        TApartment& operator=(const TApartment&) = delete;
        bool Entered = false;
    };

    TApartment Apartment;
    TWindowHandle Frame;
    TWindowHandle Service;  // message-only window that delivers posted events
    HMODULE Module = nullptr;
    std::wstring ModulePath;
    std::optional<HRESULT> FirstRegistration;
    HRESULT CreateResult = S_OK;
    THostState State;  // the records, the options and the value lists
    std::map<UINT, LRESULT> FrameAnswers;
    std::vector<TFrameMessage> Messages;
    TComPtr<THostApp> AppObject;  // the host's own reference
    std::vector<TComPtr<THostConnection>> ConnectionObjects;
};
