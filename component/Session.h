// What Init makes and Done takes down, in one object: the component is initialised exactly
// while its session exists, so that is the one check a call makes first.
#pragma once
#include <memory>
#include <string>
#include <vector>
#include "Owners.h"
#include "GoodsList.h"
#include "HostInterfaces.h"

class TScaleComPort;
class TProgressTrayIcon;

class IExchangeSink;

struct TSession {
    TSession() = default;
    ~TSession();  // where the tray icon is a complete type
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;

    // The host's references.
    TComPtr<IDispatch> Connection;
    TComPtr<IAsyncEvent> AsyncEvent;
    TComPtr<IExtWndsSupport> ExtWndsSupport;
    TComPtr<IErrorLog> ErrorLog;
    std::shared_ptr<TScaleComPort> Port;  // shared only with a close under way (see ScaleComPort.h)
    std::unique_ptr<TGoodsList> GoodsList;
    std::unique_ptr<TProgressTrayIcon> TrayIcon;
    std::unique_ptr<std::vector<std::string>> InfoLines;  // ANSI text, each at most 48 characters
    TVariant AppObject;                                   // the host's application object, read on first use
};

// What Init makes for the host's connection: the host's references, the port (its exchanges
// told to sink), the goods list, the progress icon and the information lines. Made whole or not
// at all (an exception leaves nothing behind). The main-thread queue serves the host's window
// from then on.
std::unique_ptr<TSession> BeginSession(IDispatch* connection, IExchangeSink& sink);
// Gives everything back in the order it always went: the host's references, the port, the
// icon, the lists, the cached application object. The port must be closed (Done closes it).
void EndSession(std::unique_ptr<TSession> session);

