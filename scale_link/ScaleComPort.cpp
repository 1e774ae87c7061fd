#include "ScaleComPort.h"
#include "MainThreadQueue.h"
#include "LineSettings.h"
#include "PortClaim.h"
#include "ScaleCommThread.h"

TScaleComPort::TScaleComPort() : Shared(std::make_shared<TLineShared>()) {}

TScaleComPort::~TScaleComPort() { Close(); }

TWireTrace& TScaleComPort::Trace() { return Shared->Trace; }
const TNinthBitState& TScaleComPort::NinthBit() const { return Shared->NinthBit; }

void TScaleComPort::Open(int32_t portNumber) {
    if (IsActive) return;
    Number = portNumber;
    OpenDevice();
}

// Sets IsActive itself before it waits: the wait may run handlers that open the port again or
// destroy it.
void TScaleComPort::Close() {
    if (IsActive) CloseDevice();
}

std::string TScaleComPort::DevicePath() const { return ScaleDevicePath(Number); }

namespace {

const char* SettingName(TPortSetting setting) {
    const TPortSettingNames* names = FindPortSetting(setting);
    return names ? names->Diagnostic : "a setting";
}

// The setting of the pair that the device refuses (None: it takes both). Each is asked only
// if it is not the line's parity already (SetDeviceParity).
TPortSetting RefusedOfPair(HANDLE device, DCB& dcb, uint8_t first, TPortSetting firstSetting, uint8_t second,
                           TPortSetting secondSetting) {
    if (!SetDeviceParity(device, dcb, first)) return firstSetting;
    if (!SetDeviceParity(device, dcb, second)) return secondSetting;
    return TPortSetting::None;
}

TPortSetting RefusedMarkSpace(HANDLE device, DCB& dcb) {
    // Space last: the line rests on it.
    return RefusedOfPair(device, dcb, MARKPARITY, TPortSetting::MarkParity, SPACEPARITY, TPortSetting::SpaceParity);
}

TPortSetting RefusedEvenOdd(HANDLE device, DCB& dcb) {
    return RefusedOfPair(device, dcb, EVENPARITY, TPortSetting::EvenOddParity, ODDPARITY, TPortSetting::EvenOddParity);
}

}  // namespace

// How the device makes the ninth bit, by the choice: None, or the setting it refused. On an
// Auto line that takes mark and space, even and odd are asked too (a deaf scale is then asked
// with them), and the line is back on space parity.
TPortSetting TScaleComPort::ChooseNinthBit(HANDLE device, DCB& dcb) {
    TNinthBitState& ninthBit = Shared->NinthBit;
    if (NinthBitWay == TNinthBitChoice::MarkSpace) {
        ninthBit.Reset(TNinthBitMode::MarkSpace, TNinthBitLearnt::Forced, false);
        return RefusedMarkSpace(device, dcb);
    }
    if (NinthBitWay == TNinthBitChoice::Emulated) {
        ninthBit.Reset(TNinthBitMode::Emulated, TNinthBitLearnt::Forced, false);
        return RefusedEvenOdd(device, dcb);
    }
    const TPortSetting markSpace = RefusedMarkSpace(device, dcb);
    if (markSpace != TPortSetting::None) {
        ninthBit.Reset(TNinthBitMode::Emulated, TNinthBitLearnt::DriverRefused, false);
        // A driver that refuses even and odd too cannot make the ninth bit at all: the report
        // names what it refused first.
        return RefusedEvenOdd(device, dcb) == TPortSetting::None ? TPortSetting::None : markSpace;
    }
    const bool evenOdd = RefusedEvenOdd(device, dcb) == TPortSetting::None;
    if (!SetDeviceParity(device, dcb, SPACEPARITY)) return TPortSetting::SpaceParity;
    ninthBit.Reset(TNinthBitMode::MarkSpace, TNinthBitLearnt::DriverTook, evenOdd);
    return TPortSetting::None;
}

bool TScaleComPort::DeviceHeldByLeftThread(const std::string& path) {
    bool held = false;
    for (auto it = LeftThreads.begin(); it != LeftThreads.end();) {
        if (!it->HoldsDevice->load()) {
            it = LeftThreads.erase(it);
            continue;
        }
        if (it->Path == path) held = true;
        ++it;
    }
    return held;
}

void TScaleComPort::OpenDevice() {
    const std::string path = DevicePath();
    Refused = TPortSetting::None;
    Shared->NinthBit.Reset(TNinthBitMode::None, TNinthBitLearnt::None, false);
    // The thread's handlers need the main thread's queue; without its signal no thread may run.
    if (!MainThreadQueue::Ready()) throw EScaleComPort("Cannot open port '" + path + "'");
    if (DeviceHeldByLeftThread(path)) {
        SystemError = ERROR_ACCESS_DENIED;  // what Windows answers for a device that is held
        throw EScaleComPort("Cannot open port '" + path + "'");
    }
    // Before the device: a second opener refused here touches neither the line nor its settings.
    TUniqueHandle claim;
    if (!ClaimPort(path, claim)) {
        SystemError = ERROR_ACCESS_DENIED;  // held by another port: what Windows answers for it
        throw EScaleComPort("Cannot open port '" + path + "'");
    }
    // Without overlapped I/O: the exchange thread's reads block until their bytes have come,
    // which wakes it sooner than a pending overlapped read does.
    TFileHandle device(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!device) {
        SystemError = GetLastError();  // kept for diagnostics: no such port, or held by another program
        throw EScaleComPort("Cannot open port '" + path + "'");
    }
    SystemError = 0;
    auto refuse = [&](TPortSetting setting) {
        SystemError = GetLastError();
        Refused = setting;
        throw EScaleComPort("Port '" + path + "' refused " + SettingName(setting), setting);
    };

    DCB dcb{};
    dcb.DCBlength = sizeof(dcb);
    if (!GetCommState(device.Get(), &dcb)) refuse(TPortSetting::ReadState);
    ApplyScaleLineSettings(dcb, XonLimit, XoffLimit);
    if (!SetupComm(device.Get(), InQueueSize, OutQueueSize)) refuse(TPortSetting::QueueSizes);  // before SetCommState
    // The line without parity first, then each parity an exchange switches to, so that a
    // refusal names the setting the device would not take.
    dcb.Parity = NOPARITY;
    if (!SetCommState(device.Get(), &dcb)) refuse(TPortSetting::LineState);
    const TPortSetting ninthBit = ChooseNinthBit(device.Get(), dcb);
    if (ninthBit != TPortSetting::None) {
        Shared->NinthBit.Reset(TNinthBitMode::None, TNinthBitLearnt::None, false);
        refuse(ninthBit);
    }
    COMMTIMEOUTS timeouts = ScaleTimeouts();
    if (!SetCommTimeouts(device.Get(), &timeouts)) refuse(TPortSetting::Timeouts);

    auto thread = std::make_shared<TScaleCommThread>(static_cast<IExchangeSink&>(*this), Shared, device.Release(), dcb, std::move(claim));
    if (!thread->Ready() || !thread->Resume(thread)) {  // closes the device
        SystemError = GetLastError();
        throw EScaleComPort("Cannot open port '" + path + "'");
    }
    Thread = std::move(thread);
    ThreadPath = path;
    IsActive = true;
    // No pause here: the thread's events exist before it runs, so a start may follow at once.
}

void TScaleComPort::CloseDevice() {
    // A handler inside the wait may let go of the port (the component's Done): a port owned
    // through a shared pointer stays until the close is over.
    std::shared_ptr<TScaleComPort> keep = weak_from_this().lock();
    std::shared_ptr<TScaleCommThread> thread = std::move(Thread);
    const std::string path = ThreadPath;
    IsActive = false;
    if (!thread) return;
    std::shared_ptr<std::atomic<bool>> holdsDevice = thread->HoldsDevice();
    thread->Stop();
    if (thread->RunningHandler()) {
        // Closed from inside this port's own handler: the thread waits for that handler, so it
        // cannot end now. It ends as soon as the handler returns, and goes with its own
        // reference. Its device is released already (Stop).
        thread->Detach();
        return;
    }
    // Serving the call queue while waiting: an exchange under way ends first and its handler
    // (or a chain's progress) runs here, inside the close.
    const bool ended = thread->WaitServingQueue();
    if (!ended) {
        // Not known to have ended: it tells nobody anything from here on, and goes by itself
        // when it ends; its device stays refused to Open until the thread has let go of it.
        thread->Detach();
        if (keep) LeftThreads.push_back({path, std::move(holdsDevice)});
        return;
    }
    // A chain the stop cut between two exchanges ended without an end: its last steps, and the
    // one it had set up next, go to the sink now.
    thread->Detach();  // drops its progress posts that have not run
    NoteEnds(*thread);
    TChainReport report = thread->TakeReport();
    if (Sink && (!report.Steps.empty() || report.NextSet)) Sink->ChainProgressed(std::move(report));
}

bool TScaleComPort::StartExchange(TScaleExchange exchange) {
    if (!IsActive || !Thread) throw EScaleComPort("Port not open");
    return Thread->TryBegin(exchange);
}

void TScaleComPort::NoteEnds(TScaleCommThread& thread) {
    TExchangeEnd last;
    const uint32_t ended = thread.TakeEnds(last);
    if (ended == 0) return;
    LastEnd = last;
    EndCount += ended;
}

void TScaleComPort::ChainProgressed(TChainReport report) {
    if (Thread) NoteEnds(*Thread);
    if (Sink) Sink->ChainProgressed(std::move(report));
}

void TScaleComPort::ExchangeEnded(TExchangeResult result) {
    // The sink may close the port, or destroy it, or start the next exchange while it runs.
    LastEnd = result.End;
    if (Thread) {
        TExchangeEnd last;
        EndCount += Thread->TakeEnds(last);
    }
    if (Sink) Sink->ExchangeEnded(std::move(result));
}
