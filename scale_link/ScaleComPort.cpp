#include "ScaleComPort.h"
#include "../addin/MainThreadQueue.h"
#include "LineSettings.h"
#include "ScaleCommThread.h"

TScaleComPort::TScaleComPort() : XoffLimit(InQueueSize / 2), XonLimit(InQueueSize / 4 * 3) {}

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
    if (!device) throw EScaleComPort("Cannot open port '" + path + "'");

    DCB dcb{};
    dcb.DCBlength = sizeof(dcb);
    GetCommState(device.Get(), &dcb);
    ApplyScaleLineSettings(dcb, XonLimit, XoffLimit);
    SetupComm(device.Get(), InQueueSize, OutQueueSize);  // before SetCommState
    SetCommState(device.Get(), &dcb);
    COMMTIMEOUTS timeouts = ScaleTimeouts();
    SetCommTimeouts(device.Get(), &timeouts);
    SetCommMask(device.Get(), EV_RXCHAR);

    auto thread = std::make_unique<TScaleCommThread>(*this, device.Release());
    if (!thread->Ready()) throw EScaleComPort("Cannot open port '" + path + "'");  // closes the device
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
    if (MainThreadQueue::WaitServingQueue(thread->ThreadHandle(), INFINITE) != WAIT_OBJECT_0) {
        // Not known to have ended: freeing the thread (or the port it reads) could pull them
        // from under it. Leave both to themselves.
        thread->Detach();
        thread.release();
        if (keep) new std::shared_ptr<TScaleComPort>(std::move(keep));
    }
}

bool TScaleComPort::StartExchange(uint8_t* data) {
    if (!Active || !Thread) throw EScaleComPort("Port not open");
    if (Thread->State != 0) return false;
    // A start signalled but not taken yet counts as busy too: State is still 0 then.
    if (WaitForSingleObject(Thread->StartEvent.Get(), 0) == WAIT_OBJECT_0) return false;
    {
        TLock lock(DataLock);
        Data = data;
    }
    PurgeInput();
    PurgeOutput();
    SetParity(MARKPARITY);
    SetEvent(Thread->StartEvent.Get());
    return true;
}

void TScaleComPort::PurgeInput() {
    if (Thread) PurgeComm(Thread->DeviceHandle(), PURGE_RXABORT | PURGE_RXCLEAR);
}

void TScaleComPort::PurgeOutput() {
    if (Thread) PurgeComm(Thread->DeviceHandle(), PURGE_TXABORT | PURGE_TXCLEAR);
}

void TScaleComPort::SetParity(uint8_t parity) {
    if (Thread) SetDeviceParity(Thread->DeviceHandle(), parity);
}

void SetDeviceParity(HANDLE device, uint8_t parity) {
    DCB dcb{};
    dcb.DCBlength = sizeof(dcb);
    GetCommState(device, &dcb);
    dcb.Parity = parity;
    SetCommState(device, &dcb);
}
