// TBilanco's COM identity and its connection to the host: Init, Done, GetInfo.
#include "AddInObj.h"
#include "AddInLib.h"
#include "ComFirewall.h"
#include "AppWindow.h"
#include "MainThreadQueue.h"
#include "GoodsListRoutines.h"
#include "ScaleComPort.h"
#include "TrayIcon.h"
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
        auto session = std::make_unique<TSession>();
        session->Connection = TComPtr<IDispatch>::AddRefOf(connection);
        session->AsyncEvent = session->Connection.Query<IAsyncEvent>(IID_IAsyncEvent);
        session->ExtWndsSupport = session->Connection.Query<IExtWndsSupport>(IID_IExtWndsSupport);
        session->ErrorLog = session->Connection.Query<IErrorLog>(IID_IErrorLog);
        HWND mainFrame = nullptr;
        if (session->ExtWndsSupport) session->ExtWndsSupport->GetAppMainFrame(&mainFrame);
        MainThreadQueue::SetAppWindow(AppWindow::For(mainFrame));
        session->Port = std::make_shared<TScaleComPort>();
        session->Port->SetSink(&Operations.Sink());
        session->GoodsList = std::make_unique<TGoodsList>();
        session->TrayIcon = std::make_unique<TProgressTrayIcon>(MainThreadQueue::AppWindow());
        session->TrayIcon->SetTip(SourceName);
        session->TrayIcon->SetStyle(psBar);
        session->InfoLines = std::make_unique<std::vector<std::string>>();
        // Every field starts as in a component just made; the session is the one just built.
        TComponentData fresh;
        fresh.Session = std::move(session);
        Data = std::move(fresh);
        Operations.Reset();
        AppWindow::ServeOn(mainFrame);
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
        // close's wait still under way) runs no handler of a component that is gone.
        port->SetSink(nullptr);
        // Not initialised from here on; the session goes in the order it always went.
        std::unique_ptr<TSession> session = std::move(Data.Session);
        if (!session) return S_OK;  // a Done inside the close has ended it
        session->ErrorLog.Reset();
        session->ExtWndsSupport.Reset();
        session->AsyncEvent.Reset();
        session->Connection.Reset();
        session->Port.reset();
        session->TrayIcon.reset();
        session->InfoLines.reset();
        // The cached application object is the host's; give it back with the rest.
        session->AppObject.Clear();
        // Even inside a close's wait (a handler of another component called Done) the list may
        // go now: the old exchange holds its own copies, and writes nothing of the component's.
        ::ClearGoodsList(session->GoodsList.get());
        session->GoodsList.reset();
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
