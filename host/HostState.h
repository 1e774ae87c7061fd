// What the host knows and how it is set, below the objects that report to it and the harness
// that owns it: the records of external events and error reports, the script's handler and
// the options, and the value lists the host has made.
//
// Threading: the host's main thread only. An event delivered inside the call (the default)
// runs the script's handler before ReceiveExternalEvent returns, so the handler may call into
// the component while the component's own call is still on the stack.
#pragma once
#include <windows.h>
#include <oaidl.h>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include "HostValueList.h"
#include "Owners.h"

class THostConnection;

// One external event as the script receives it.
struct THostEvent {
    std::wstring Source;
    std::wstring Name;
    std::wstring Data;
    bool DuringCall = false;  // delivered inside ExternalEvent (else later, from the message loop)
    // The connection object the event came through: it tells apart components of one host,
    // whose events carry the same source unless their scripts named each its own. Null when
    // none was named.
    const THostConnection* Connection = nullptr;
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

class THostState {
public:
    // wakeLater asks for DeliverPosted to run soon from the message loop; it is called once
    // per event held back for AfterCall delivery.
    explicit THostState(std::function<void()> wakeLater) : WakeLater(std::move(wakeLater)) {}
    THostState(const THostState&) = delete;
    THostState& operator=(const THostState&) = delete;

    THostOptions& Options() { return HostOptions; }
    const THostOptions& Options() const { return HostOptions; }

    // ---- What the connection object passes on.
    // Records the call and answers the options' answer; unless that is a failure, delivers the
    // event now or holds it back, as the options' delivery says.
    HRESULT ReceiveExternalEvent(const std::wstring& source, const std::wstring& name, const std::wstring& data,
                                 const THostConnection* connection = nullptr);
    HRESULT ReceiveError(LPCOLESTR propName, const EXCEPINFO* excep);
    // Delivers the events held back, in order of arrival.
    void DeliverPosted();

    // ---- Records, in order of arrival.
    const std::vector<THostEvent>& Events() const { return DeliveredEvents; }
    const std::vector<THostEventCall>& EventCalls() const { return Calls; }
    const std::vector<THostError>& Errors() const { return ErrorReports; }
    // The first delivered event of this name that no earlier take took, now taken; with a
    // connection, only an event that came through it.
    std::optional<THostEvent> TakeEvent(const std::wstring& name, const THostConnection* connection = nullptr);
    // Forgets every record and the events held back, and resets the options to their start.
    void Clear();

    // ---- Value lists, each with one reference of the host's own.
    THostValueList& NewValueList(bool failing = false);
    // "EvalExpr" of the value-list expression: a new list, or null when the options fail it.
    THostValueList* EvalValueList();
    // Lets go of every list that nobody but the host holds any more.
    void DropUnusedValueLists();
    THostValueList* FindValueList(IDispatch* object) const;  // null if not one of the host's
    std::vector<THostValueList*> ValueLists() const;
    LONG ListReferencesOutside() const;  // held outside the host on all lists together

private:
    void Deliver(const THostEvent& event);

    std::function<void()> WakeLater;
    THostOptions HostOptions;
    std::vector<THostEvent> DeliveredEvents;
    std::vector<bool> Taken;  // per delivered event: a take took it
    std::vector<THostEvent> Posted;
    std::vector<THostEventCall> Calls;
    std::vector<THostError> ErrorReports;
    std::vector<TComPtr<THostValueList>> Lists;  // the host's own reference on each
};
