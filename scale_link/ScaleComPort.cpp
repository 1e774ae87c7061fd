#include "ScaleComPort.h"
#include "MainThreadQueue.h"
#include "LineSettings.h"
#include "ScaleCommThread.h"

TScaleComPort::TScaleComPort(std::shared_ptr<TCriticalSection> dataLock)
    : XoffLimit(InQueueSize / 2), XonLimit(InQueueSize / 4 * 3), DataLock(std::move(dataLock)) {
    if (!DataLock) throw std::invalid_argument("TScaleComPort: no data lock");
}

TScaleComPort::~TScaleComPort() {
    if (Active) Close();
}

void TScaleComPort::SetActive(bool value) {
    if (value == Active) return;
    // Each step sets Active itself: Close may run handlers that open the port again or destroy it.
    if (value) {
        Open();
    } else {
        Close();
    }
}

std::string TScaleComPort::DevicePath() const { return ScaleDevicePath(PortNumber); }

void TScaleComPort::Open() {
    const std::string path = DevicePath();
    // The thread's handlers need the main thread's queue; without its signal no thread may run.
    if (!MainThreadQueue::Ready()) throw EScaleComPort("Cannot open port '" + path + "'");
    TFileHandle device(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_OVERLAPPED, nullptr));
    if (!device) {
        OpenError = GetLastError();  // kept for diagnostics: no such port, or held by another program
        throw EScaleComPort("Cannot open port '" + path + "'");
    }
    OpenError = 0;

    DCB dcb{};
    dcb.DCBlength = sizeof(dcb);
    GetCommState(device.Get(), &dcb);
    ApplyScaleLineSettings(dcb, XonLimit, XoffLimit);
    SetupComm(device.Get(), InQueueSize, OutQueueSize);  // before SetCommState
    SetCommState(device.Get(), &dcb);
    COMMTIMEOUTS timeouts = ScaleTimeouts();
    SetCommTimeouts(device.Get(), &timeouts);
    SetCommMask(device.Get(), EV_RXCHAR);

    TCommThreadLinks links{*DataLock, Trace,
                           [this](bool complete, const TExchangeEnd& end) { ExchangeEnded(complete, end); }};
    auto thread = std::make_unique<TScaleCommThread>(std::move(links), device.Release(), dcb);
    if (!thread->Ready()) {  // closes the device
        OpenError = GetLastError();
        throw EScaleComPort("Cannot open port '" + path + "'");
    }
    Thread = std::move(thread);
    Thread->Resume();
    Active = true;
    Sleep(100);
}

void TScaleComPort::Close() {
    // A handler inside the wait may let go of the port (the component's Done): keep it for the
    // thread, which still reads its fields until the exchange under way has ended.
    std::shared_ptr<TScaleComPort> keep = weak_from_this().lock();
    std::unique_ptr<TScaleCommThread> thread = std::move(Thread);
    Active = false;
    if (!thread) return;
    thread->Stop();
    if (thread->RunningHandler()) {
        // Closed from inside this port's own handler: the thread waits for that handler, so it
        // cannot end now. It ends as soon as the handler returns and then deletes itself.
        thread->Detach();
        thread.release();
        return;
    }
    // Serving the call queue while waiting: an exchange under way ends first and its handler
    // runs here, inside the close. From here on only the locals are touched.
    if (!thread->WaitServingQueue()) {
        // Not known to have ended: freeing the thread (or the port it reads) could pull them
        // from under it. Leave both to themselves.
        thread->Detach();
        thread.release();
        if (keep) new std::shared_ptr<TScaleComPort>(std::move(keep));
    }
}

bool TScaleComPort::StartExchange(TScaleExchange exchange) {
    if (!Active || !Thread) throw EScaleComPort("Port not open");
    if (!Thread->TryBegin(exchange.Request, exchange.Record)) return false;
    // Their turn comes through the call queue, which this main-thread call is not serving now.
    OnComplete = std::move(exchange.OnComplete);
    OnFailure = std::move(exchange.OnFailure);
    return true;
}

const uint8_t* TScaleComPort::RecordPosition() const {
    TLock lock(*DataLock);
    return Thread ? Thread->RecordPosition() : nullptr;
}

void TScaleComPort::ExchangeEnded(bool complete, const TExchangeEnd& end) {
    LastExchange = end;
    ++ExchangesEnded;
    // A copy: the handler may rebind the handlers (or close the port, or destroy it) while it runs.
    THandler handler = complete ? OnComplete : OnFailure;
    if (handler) handler();
}

void TScaleComPort::DropHandlers() {
    OnComplete = nullptr;
    OnFailure = nullptr;
}
