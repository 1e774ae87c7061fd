/*
 * Forwards error reports, events and application-object reads to the host, taking each interface
 * from the session at the moment of the call.
 */
#include "ComponentHost.h"
#include "AddInLib.h"

void TComponentHost::ReportError(const std::string& message) {
    TKeepAlive keep(Component);
    // The counted copy keeps the log usable even if the call ends the session that held it.
    TComPtr<IErrorLog> log = Data.Session ? Data.Session->ErrorLog : TComPtr<IErrorLog>();
    ::ReportError(log.Get(), SourceName, ComponentErrorCode, message);
}

HRESULT TComponentHost::SendEvent(const std::string& source, const std::string& name, const std::string& data) {
    TKeepAlive keep(Component);
    TComPtr<IAsyncEvent> events = Data.Session ? Data.Session->AsyncEvent : TComPtr<IAsyncEvent>();
    return SendExternalEvent(events.Get(), source, name, data);
}

TVariant TComponentHost::AppObject() {
    TVariant copy;
    if (!Data.Session) return copy;
    // VT_EMPTY marks an object not yet read, so a successful read is made once per session.
    if (Data.Session->AppObject.Type() == VT_EMPTY && Data.Session->Connection) {
        TKeepAlive keep(Component);
        TComPtr<IDispatch> held = Data.Session->Connection;
        // This plain VARIANT borrows the pointer counted by held, so it must not be cleared.
        VARIANT connection;
        connection.vt = VT_DISPATCH;
        connection.pdispVal = held.Get();
        TVariant app = LateCall(connection, "AppDispatch", true);
        if (!Data.Session) return copy;                                // ended inside the call
        if (app.Type() == VT_DISPATCH) Data.Session->AppObject = app;  // else read again next time
    }
    copy = Data.Session->AppObject;
    return copy;
}
