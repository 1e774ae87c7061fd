// The host's services as the component's parts call them: an error report, an external event,
// the host's application object. Each reads the session afresh and holds the component across
// the host's call, because the script may end the session (Done) or let go of the component
// before the call returns. Main thread only.
#pragma once
#include <windows.h>
#include <oaidl.h>
#include <string>
#include "Owners.h"
#include "ComponentData.h"

class TComponentHost {
public:
    // component: the COM object whose references the calls hold; data: its state.
    TComponentHost(IUnknown& component, TComponentData& data) : Component(component), Data(data) {}
    TComponentHost(const TComponentHost&) = delete;
    TComponentHost& operator=(const TComponentHost&) = delete;

    // To the session's error log: code 1006, source "Ponderant". Without a log, nothing.
    void ReportError(const std::string& message);
    // ExternalEvent(source, name, data) on the session's events. Answers the host's HRESULT.
    HRESULT SendEvent(const std::string& source, const std::string& name, const std::string& data);
    // The host's application object (AppDispatch of the connection), read on first use and kept
    // in the session; empty when there is none.
    TVariant AppObject();

    IUnknown& Component;

private:
    TComponentData& Data;
};
