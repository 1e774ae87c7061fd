// TBilanco's COM identity and its connection to the host: Init, Done, GetInfo.
#include "AddInObj.h"
#include "AddInLib.h"
#include "ComFirewall.h"
#include "ScaleComPort.h"
#include "ComServer.h"

TBilanco::TBilanco() { ComServer::ObjectCreated(); }

TBilanco::~TBilanco() {
    if (Data.Session) {
        // A host that let go without Done: tear down in Done's order, while every member is
        // still there for a handler that runs inside the close. The count keeps that handler's
        // own reference from destroying the object a second time.
        HoldDuringTeardown();
        Done();
    }
    ComServer::ObjectDestroyed();
}

void* TBilanco::FindInterface(REFIID iid) {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ILanguageExtender))
        return static_cast<ILanguageExtender*>(this);
    if (IsEqualIID(iid, IID_IInitDone)) return static_cast<IInitDone*>(this);
    if (IsEqualIID(iid, IID_IDispatch)) return static_cast<IDispatch*>(this);
    if (IsEqualIID(iid, IID_IBilancoDiagnostics)) return static_cast<IBilancoDiagnostics*>(this);
    return nullptr;
}

HRESULT TBilanco::Init(IDispatch* connection) {
    return ComFirewall([&] {
        // Made whole before it is the component's: an Init that fails half way leaves the
        // component as it was.
        std::unique_ptr<TSession> session = BeginSession(connection, Operations.Sink());
        // Every field starts as in a component just made; the session is the one just built.
        TComponentData fresh;
        fresh.Session = std::move(session);
        Data = std::move(fresh);
        Operations.Reset();
        return S_OK;
    });
}

HRESULT TBilanco::Done() {
    return ComFirewall([&] {
        TKeepAlive keep(Host.Component);  // the close's event may take the host's last reference
        Operations.BeginDone();
        if (!Data.Session) return S_OK;  // not initialised, or done already
        // Held here: a handler inside the close may run Done again and end the session.
        std::shared_ptr<TScaleComPort> port = Data.Session->Port;
        Operations.ClosePortForDone();
        // A thread that outlives this close (closed from inside its own handler, or an outer
        // close's wait still under way) tells nothing to a component that is gone.
        port->SetSink(nullptr);
        // Not initialised from here on (a Done inside the close may have ended it already).
        EndSession(std::move(Data.Session));
        return S_OK;
    });
}

HRESULT TBilanco::GetInfo(SAFEARRAY** info) {
    return ComFirewall([&] {
        if (!info || !*info) return S_OK;
        TVariant version;
        version.Ref().vt = VT_BSTR;
        version.Ref().bstrVal = SysAllocString(L"2000");
        if (!version.Ref().bstrVal) return E_OUTOFMEMORY;
        long index = 0;
        return SafeArrayPutElement(*info, &index, &version);
    });
}
