#include "Session.h"
#include "AddInLib.h"
#include "AppWindow.h"
#include "GoodsListRoutines.h"
#include "MainThreadQueue.h"
#include "ScaleComPort.h"
#include "TrayIcon.h"

TSession::~TSession() = default;

std::unique_ptr<TSession> BeginSession(IDispatch* connection, IExchangeSink& sink) {
    auto session = std::make_unique<TSession>();
    session->Connection = TComPtr<IDispatch>::AddRefOf(connection);
    session->AsyncEvent = session->Connection.Query<IAsyncEvent>(IID_IAsyncEvent);
    session->ExtWndsSupport = session->Connection.Query<IExtWndsSupport>(IID_IExtWndsSupport);
    session->ErrorLog = session->Connection.Query<IErrorLog>(IID_IErrorLog);
    HWND mainFrame = nullptr;
    // A host without a main frame (or one that will not say) gets the component's own window.
    if (session->ExtWndsSupport && FAILED(session->ExtWndsSupport->GetAppMainFrame(&mainFrame))) mainFrame = nullptr;
    MainThreadQueue::SetAppWindow(AppWindow::For(mainFrame));
    session->Port = std::make_shared<TScaleComPort>();
    session->Port->SetSink(&sink);
    session->GoodsList = std::make_unique<TGoodsList>();
    session->TrayIcon = std::make_unique<TProgressTrayIcon>(MainThreadQueue::AppWindow());
    session->TrayIcon->SetTip(SourceName);
    session->TrayIcon->SetStyle(psBar);
    session->InfoLines = std::make_unique<std::vector<std::string>>();
    AppWindow::ServeOn(mainFrame);
    return session;
}

void EndSession(std::unique_ptr<TSession> session) {
    if (!session) return;
    session->ErrorLog.Reset();
    session->ExtWndsSupport.Reset();
    session->AsyncEvent.Reset();
    session->Connection.Reset();
    session->Port.reset();
    session->TrayIcon.reset();
    session->InfoLines.reset();
    // The cached application object is the host's; give it back with the rest.
    session->AppObject.Clear();
    // Even inside a close's wait (a handler of another component called Done) the list may go
    // now: the old exchange holds its own copies, and writes nothing of the component's.
    ClearGoodsList(session->GoodsList.get());
    session->GoodsList.reset();
}
