// TBilanco's COM identity and its connection to the host: Init, Done, GetInfo.
#include "AddInObj.h"
#include "AddInLib.h"
#include "../base/ComFirewall.h"
#include "ComServer.h"
#include "../base/MainThreadQueue.h"
#include "../scale_data/GoodsListRoutines.h"
#include "../scale_link/ScaleComPort.h"
#include "../tray/TrayIcon.h"

namespace {
WNDPROC OldAppWndProc = nullptr;  // process-wide; set once by the first Init
}

HWND SavedHostWindow = nullptr;

namespace {

// What the application window does with the component's own messages.
void HandleAppMessage(UINT message) {
    if (message == WM_NULL) MainThreadQueue::CheckSynchronize();
    if (message == WM_SAVEHOSTWINDOW) {
        HWND focus = GetFocus();
        HWND parent = focus ? GetParent(focus) : nullptr;
        SavedHostWindow = parent ? GetParent(parent) : nullptr;
    }
}

LRESULT CALLBACK OwnWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    HandleAppMessage(message);
    return DefWindowProcA(window, message, wParam, lParam);
}

// A host that gives no main frame still needs a window of its main thread for the wake-up
// messages, or no handler would ever run: a message-only window of the component's own,
// made once on the thread of the first such Init.
HWND OwnAppWindow() {
    static HWND window = nullptr;
    if (!window) {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = OwnWindowProc;
        windowClass.hInstance = ComServer::Module;
        windowClass.lpszClassName = "BilancoApplicationWindow";
        RegisterClassA(&windowClass);
        window = CreateWindowExA(0, windowClass.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 ComServer::Module, nullptr);
        if (window) ComServer::PinModule();
    }
    return window;
}

}  // namespace

LRESULT CALLBACK AppWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    HandleAppMessage(message);
    return CallWindowProcA(OldAppWndProc, window, message, wParam, lParam);
}

TSession::~TSession() = default;

TBilanco::TBilanco() { ComServer::ObjectCreated(); }

TBilanco::~TBilanco() {
    if (Session) {
        // A host that let go without Done: tear down in Done's order, while every member is
        // still there for a handler that runs inside the close. The count keeps that handler's
        // own reference from destroying the object a second time.
        RefCount = 1;
        Done();
    }
    ComServer::ObjectDestroyed();
}

HRESULT TBilanco::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ILanguageExtender))
        *object = static_cast<ILanguageExtender*>(this);
    else if (IsEqualIID(iid, IID_IInitDone))
        *object = static_cast<IInitDone*>(this);
    else if (IsEqualIID(iid, IID_IDispatch))
        *object = static_cast<IDispatch*>(this);
    else if (IsEqualIID(iid, IID_IBilancoDiagnostics))
        *object = static_cast<IBilancoDiagnostics*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG TBilanco::AddRef() { return ULONG(InterlockedIncrement(&RefCount)); }

ULONG TBilanco::Release() {
    LONG n = InterlockedDecrement(&RefCount);
    if (n == 0) delete this;
    return ULONG(n);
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
        MainThreadQueue::SetAppWindow(mainFrame ? mainFrame : OwnAppWindow());
        session->Port = std::make_shared<TScaleComPort>();
        session->GoodsList = std::make_unique<TGoodsList>();
        session->TrayIcon = std::make_unique<TProgressTrayIcon>(MainThreadQueue::AppWindow());
        session->TrayIcon->SetTip(SourceName);
        session->TrayIcon->SetStyle(psBar);
        session->InfoLines = std::make_unique<std::vector<std::string>>();
        Session = std::move(session);
        Step = TExchangeRequest{};
        PendingEvent.clear();
        Ending = false;
        IconStyle = 2;
        LabelFormat = TLabelFormat{};
        LabelParams = TLabelParams{};
        InfoLineCount = 0;
        InfoLineBuffer = TInfoLineBuffer{};
        ClearCurrentGoods();
        KeyTable = TKeyTable{};
        if (!OldAppWndProc && mainFrame) {
            OldAppWndProc = reinterpret_cast<WNDPROC>(
                SetWindowLongA(mainFrame, GWL_WNDPROC, LONG(reinterpret_cast<LONG_PTR>(&AppWndProc))));
            ComServer::PinModule();
        }
        return S_OK;
    });
}

HRESULT TBilanco::Done() {
    return ComFirewall([&] {
        TKeepAlive keep(*this);  // the close's event may take the host's last reference
        Ending = true;
        if (!Session) return S_OK;  // not initialised, or done already
        // Held here: a handler inside the close may run Done again and end the session.
        std::shared_ptr<TScaleComPort> port = Session->Port;
        try {
            port->SetActive(false);
        } catch (...) {}
        EndOrphanedOperation();
        // A thread that outlives this close (closed from inside its own handler) runs no
        // handler of a component that is gone.
        port->DropHandlers();
        // Not initialised from here on; the session goes in the order it always went.
        std::unique_ptr<TSession> session = std::move(Session);
        if (!session) return S_OK;  // a Done inside the close has ended it
        session->ErrorLog.Reset();
        session->ExtWndsSupport.Reset();
        session->AsyncEvent.Reset();
        session->Connection.Reset();
        session->Port.reset();
        ::ClearGoodsList(session->GoodsList.get());
        session->GoodsList.reset();
        session->TrayIcon.reset();
        session->InfoLines.reset();
        // The cached application object is the host's; give it back with the rest.
        session->AppObject.Clear();
        return S_OK;
    });
}

HRESULT TBilanco::GetInfo(SAFEARRAY** info) {
    return ComFirewall([&] {
        if (!info || !*info) return S_OK;
        TVariant version;
        version.Ref().vt = VT_BSTR;
        version.Ref().bstrVal = SysAllocString(L"2000");
        long index = 0;
        SafeArrayPutElement(*info, &index, &version);
        return S_OK;
    });
}

HRESULT TBilanco::GetTypeInfoCount(UINT*) { return E_NOTIMPL; }
HRESULT TBilanco::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
HRESULT TBilanco::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
HRESULT TBilanco::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) { return E_NOTIMPL; }

void TBilanco::ReportError(const std::string& message) {
    // Held across the call: the host may end the session (Done) before AddError returns.
    TKeepAlive keep(*this);
    TComPtr<IErrorLog> log = Session ? Session->ErrorLog : TComPtr<IErrorLog>();
    ::ReportError(log.Get(), SourceName, ComponentErrorCode, message);
}

VARIANT TBilanco::GetAppObject() {
    VARIANT copy;
    VariantInit(&copy);
    if (!Session) return copy;
    if (Session->AppObject.Type() == VT_EMPTY && Session->Connection) {
        VARIANT connection;
        connection.vt = VT_DISPATCH;
        connection.pdispVal = Session->Connection.Get();
        // The callers hold the component; the session may still end inside the call.
        TComPtr<IDispatch> held = Session->Connection;
        TVariant app = LateCall(connection, "AppDispatch", true);
        if (!Session) return copy;
        if (app.Type() == VT_DISPATCH) Session->AppObject = app;  // else read again next time
    }
    VariantCopy(&copy, const_cast<VARIANT*>(Session->AppObject.Ptr()));
    return copy;
}
