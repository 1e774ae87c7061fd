#include "ScaleComPort.h"
#include "MainThreadQueue.h"
#include "LineSettings.h"
#include "PortClaim.h"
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
    if (NinthBitChoice == TNinthBitChoice::MarkSpace) {
        NinthBit.Reset(TNinthBitMode::MarkSpace, TNinthBitLearnt::Forced, false);
        return RefusedMarkSpace(device, dcb);
    }
    if (NinthBitChoice == TNinthBitChoice::Emulated) {
        NinthBit.Reset(TNinthBitMode::Emulated, TNinthBitLearnt::Forced, false);
        return RefusedEvenOdd(device, dcb);
    }
    const TPortSetting markSpace = RefusedMarkSpace(device, dcb);
    if (markSpace != TPortSetting::None) {
        NinthBit.Reset(TNinthBitMode::Emulated, TNinthBitLearnt::DriverRefused, false);
        // A driver that refuses even and odd too cannot make the ninth bit at all: the report
        // names what it refused first.
        return RefusedEvenOdd(device, dcb) == TPortSetting::None ? TPortSetting::None : markSpace;
    }
    const bool evenOdd = RefusedEvenOdd(device, dcb) == TPortSetting::None;
    if (!SetDeviceParity(device, dcb, SPACEPARITY)) return TPortSetting::SpaceParity;
    NinthBit.Reset(TNinthBitMode::MarkSpace, TNinthBitLearnt::DriverTook, evenOdd);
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

void TScaleComPort::Open() {
    const std::string path = DevicePath();
    RefusedSetting = TPortSetting::None;
    NinthBit.Reset(TNinthBitMode::None, TNinthBitLearnt::None, false);
    // The thread's handlers need the main thread's queue; without its signal no thread may run.
    if (!MainThreadQueue::Ready()) throw EScaleComPort("Cannot open port '" + path + "'");
    if (DeviceHeldByLeftThread(path)) {
        OpenError = ERROR_ACCESS_DENIED;  // what Windows answers for a device that is held
        throw EScaleComPort("Cannot open port '" + path + "'");
    }
    // Before the device: a second opener refused here touches neither the line nor its settings.
    TUniqueHandle claim;
    if (!ClaimPort(path, claim)) {
        OpenError = ERROR_ACCESS_DENIED;  // held by another port: what Windows answers for it
        throw EScaleComPort("Cannot open port '" + path + "'");
    }
    // Without overlapped I/O: the exchange thread's reads block until their bytes have come,
    // which wakes it sooner than a pending overlapped read does.
    TFileHandle device(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!device) {
        OpenError = GetLastError();  // kept for diagnostics: no such port, or held by another program
        throw EScaleComPort("Cannot open port '" + path + "'");
    }
    OpenError = 0;
    auto refuse = [&](TPortSetting setting) {
        OpenError = GetLastError();
        RefusedSetting = setting;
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
        NinthBit.Reset(TNinthBitMode::None, TNinthBitLearnt::None, false);
        refuse(ninthBit);
    }
    COMMTIMEOUTS timeouts = ScaleTimeouts();
    if (!SetCommTimeouts(device.Get(), &timeouts)) refuse(TPortSetting::Timeouts);

    TCommThreadLinks links{*DataLock, Trace, NinthBit,
                           [this](bool complete, const TExchangeEnd& end) { ExchangeEnded(complete, end); },
                           [this](const TExchangeEnd& end) { NoteExchangeEnd(end); },
                           [this] { PostProgress(); }};
    auto thread = std::make_unique<TScaleCommThread>(std::move(links), device.Release(), dcb, std::move(claim));
    if (!thread->Ready()) {  // closes the device
        OpenError = GetLastError();
        throw EScaleComPort("Cannot open port '" + path + "'");
    }
    Thread = std::move(thread);
    ThreadPath = path;
    Thread->Resume();
    Active = true;
    // No pause here: the thread's events exist before it runs, so a start may follow at once.
}

void TScaleComPort::Close() {
    // A handler inside the wait may let go of the port (the component's Done): keep it for the
    // thread, which still reads its fields until the exchange under way has ended.
    std::shared_ptr<TScaleComPort> keep = weak_from_this().lock();
    std::unique_ptr<TScaleCommThread> thread = std::move(Thread);
    const std::string path = ThreadPath;
    Active = false;
    if (!thread) return;
    std::shared_ptr<std::atomic<bool>> holdsDevice = thread->HoldsDevice();
    thread->Stop();
    if (thread->RunningHandler()) {
        // Closed from inside this port's own handler: the thread waits for that handler, so it
        // cannot end now. It ends as soon as the handler returns and then deletes itself. Its
        // device is released already (Stop).
        thread->Detach();
        thread.release();
        DropProgressPosts();
        return;
    }
    // Serving the call queue while waiting: an exchange under way ends first and its handler
    // (or a chain's progress) runs here, inside the close. From here on only the locals are
    // touched, and this port only as the key of its progress posts.
    const bool ended = thread->WaitServingQueue();
    if (!ended) thread->Detach();  // from here on it posts nothing
    DropProgressPosts();
    if (!ended) {
        // Not known to have ended: freeing the thread (or the port it reads) could pull them
        // from under it. Leave both to themselves; its device stays refused to Open until the
        // thread has let go of it.
        thread.release();
        if (!keep) return;  // a port owned otherwise may be gone by now
        LeftThreads.push_back({path, std::move(holdsDevice)});
        new std::shared_ptr<TScaleComPort>(std::move(keep));
    }
}

bool TScaleComPort::StartExchange(TScaleExchange exchange) {
    if (!Active || !Thread) throw EScaleComPort("Port not open");
    if (!Thread->TryBegin(exchange.Request, exchange.Record, exchange.Chain)) return false;
    // Their turn comes through the call queue, which this main-thread call is not serving now.
    OnComplete = std::move(exchange.OnComplete);
    OnFailure = std::move(exchange.OnFailure);
    OnProgress = std::move(exchange.OnProgress);
    return true;
}

void TScaleComPort::DropProgressPosts() {
    MainThreadQueue::Forget(this);
    // A post dropped before it ran never cleared the flag: the next thread must post again.
    ProgressPosted = false;
}

void TScaleComPort::PostProgress() {
    if (ProgressPosted.exchange(true)) return;  // one is queued: it reads the newest progress
    const bool posted = MainThreadQueue::Post(this, [this] {
        ProgressPosted = false;
        THandler handler = OnProgress;  // a copy: the handler may rebind it
        if (handler) handler();
    });
    if (!posted) ProgressPosted = false;
}

const uint8_t* TScaleComPort::RecordPosition() const {
    TLock lock(*DataLock);
    return Thread ? Thread->RecordPosition() : nullptr;
}

void TScaleComPort::NoteExchangeEnd(const TExchangeEnd& end) {
    LastExchange = end;
    ++ExchangesEnded;
}

void TScaleComPort::ExchangeEnded(bool complete, const TExchangeEnd& end) {
    {
        TLock lock(*DataLock);
        NoteExchangeEnd(end);
    }
    // A copy: the handler may rebind the handlers (or close the port, or destroy it) while it runs.
    THandler handler = complete ? OnComplete : OnFailure;
    if (handler) handler();
}

void TScaleComPort::DropHandlers() {
    OnComplete = nullptr;
    OnFailure = nullptr;
    OnProgress = nullptr;
}
