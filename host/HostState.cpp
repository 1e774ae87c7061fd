/*
 * Takes the calls that the host's COM objects pass on, records them, and runs the script's
 * handler. An external event is first logged as a call. Then it is either delivered at once or
 * parked in Posted until DeliverPosted runs, and both paths end in Deliver. Value lists live apart
 * from these records, and Clear does not touch them.
 */
#include "HostState.h"
#include "Variants.h"

namespace {

std::wstring CopyBstr(BSTR b, bool& wasNull) {
    wasNull = b == nullptr;
    return BstrText(b);
}

}  // namespace

HRESULT THostState::ReceiveExternalEvent(const std::wstring& source, const std::wstring& name,
                                         const std::wstring& data, const THostConnection* connection) {
    // Read once, before delivery: the handler may change the options, and the component still gets
    // the answer that was recorded for this call.
    HRESULT answer = HostOptions.ExternalEventAnswer;
    Calls.push_back({source, name, data, answer});
    if (FAILED(answer)) return answer;
    THostEvent event{source, name, data, false, connection};
    if (HostOptions.Delivery == TEventDelivery::DuringCall) {
        event.DuringCall = true;
        Deliver(event);
    } else {
        Posted.push_back(event);
        if (WakeLater) WakeLater();
    }
    return answer;
}

// A null pointer and an empty text are told apart by the Null flags. With no record at all, the
// fields keep their defaults and ExcepInfoNull is set.
HRESULT THostState::ReceiveError(LPCOLESTR propName, const EXCEPINFO* excep) {
    THostError e;
    e.PropNameNull = propName == nullptr;
    if (propName) e.PropName = propName;
    e.ExcepInfoNull = excep == nullptr;
    if (excep) {
        e.Code = excep->wCode;
        e.Reserved = excep->wReserved;
        e.Scode = excep->scode;
        e.Source = CopyBstr(excep->bstrSource, e.SourceNull);
        e.Description = CopyBstr(excep->bstrDescription, e.DescriptionNull);
        e.HelpFile = CopyBstr(excep->bstrHelpFile, e.HelpFileNull);
        e.HelpContext = excep->dwHelpContext;
        e.ReservedPointersNull = excep->pvReserved == nullptr && excep->pfnDeferredFillIn == nullptr;
    }
    ErrorReports.push_back(e);
    return S_OK;
}

void THostState::DeliverPosted() {
    std::vector<THostEvent> due;
    // Swapping first empties Posted, so an event held back by a handler during this loop waits for
    // its own wake-up and cannot disturb the iteration.
    due.swap(Posted);
    for (const THostEvent& e : due)
        Deliver(e);
}

void THostState::Deliver(const THostEvent& event) {
    DeliveredEvents.push_back(event);
    // Grows in step with DeliveredEvents, since TakeEvent uses one index for both. The event is
    // recorded before the handler runs, so the handler can already take it.
    Taken.push_back(false);
    // A copy: the handler may change the options, its own slot included.
    std::function<void(const THostEvent&)> handler = HostOptions.OnEvent;
    if (!handler) return;
    try {
        handler(event);
    } catch (...) {
        // The script's handler failed; the host carries on, as after a script error.
    }
}

// With two events "A", the first from connection X and the second from Y, asking for "A" from Y
// marks index 1 and leaves index 0 for a later take.
std::optional<THostEvent> THostState::TakeEvent(const std::wstring& name, const THostConnection* connection) {
    for (size_t i = 0; i < DeliveredEvents.size(); ++i) {
        if (!Taken[i] && DeliveredEvents[i].Name == name &&
            (!connection || DeliveredEvents[i].Connection == connection)) {
            Taken[i] = true;
            return DeliveredEvents[i];
        }
    }
    return std::nullopt;
}

void THostState::Clear() {
    DeliveredEvents.clear();
    Taken.clear();
    Posted.clear();
    Calls.clear();
    ErrorReports.clear();
    HostOptions = THostOptions{};
}

THostValueList& THostState::NewValueList(bool failing) {
    auto* list = new THostValueList(failing);
    Lists.push_back(TComPtr<THostValueList>::Attach(list));
    return *list;
}

THostValueList* THostState::EvalValueList() { return HostOptions.FailEvalExpr ? nullptr : &NewValueList(); }

// Pointers from FindValueList or ValueLists carry no reference of their own, so one to a dropped
// list must not be used afterwards.
void THostState::DropUnusedValueLists() {
    std::vector<TComPtr<THostValueList>> kept;
    for (TComPtr<THostValueList>& list : Lists)
        if (list->Refs().Outside() > 0) kept.push_back(std::move(list));
    Lists.swap(kept);  // the host's own reference was the last on every list left behind
}

THostValueList* THostState::FindValueList(IDispatch* object) const {
    for (const TComPtr<THostValueList>& list : Lists)
        if (static_cast<IDispatch*>(list.Get()) == object) return list.Get();
    return nullptr;
}

std::vector<THostValueList*> THostState::ValueLists() const {
    std::vector<THostValueList*> r;
    for (const TComPtr<THostValueList>& list : Lists)
        r.push_back(list.Get());
    return r;
}

LONG THostState::ListReferencesOutside() const {
    LONG n = 0;
    for (const TComPtr<THostValueList>& list : Lists)
        n += list->Refs().Outside();
    return n;
}
