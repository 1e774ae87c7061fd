#include "ScaleComPort.h"
#include "ComLine.h"
#include "NamedPort.h"
#include "Rfc2217Line.h"
#include "MainThreadQueue.h"
#include "LineSettings.h"
#include "PortClaim.h"
#include "ScaleCommThread.h"

TScaleComPort::TScaleComPort() : Shared(std::make_shared<TLineShared>()) {}

TScaleComPort::~TScaleComPort() {
    Close();
    // Threads let go of that still run go on the main thread, once their handler has returned.
    for (TLeftThread& left : LeftThreads) TScaleCommThread::Reap(std::move(left.Thread));
}

TWireTrace& TScaleComPort::Trace() { return Shared->Trace; }
const TNinthBitState& TScaleComPort::NinthBit() const { return Shared->NinthBit; }

void TScaleComPort::Open(int32_t portNumber) {
    // The number asked last, as scripts read it back, even while another port stays open.
    Number = portNumber;
    NetworkName.clear();
    if (IsActive) return;
    OpenDevice();
}

// Sets IsActive itself before it waits: the wait may run handlers that open the port again or
// destroy it.
void TScaleComPort::Close() {
    if (IsActive) CloseDevice();
}



namespace {

const char* SettingName(TPortSetting setting) {
    const TPortSettingNames* names = FindPortSetting(setting);
    return names ? names->Diagnostic : "a setting";
}

// The setting of the pair that the line refuses (None: it takes both), with the system's error;
// lineNow follows what the line was set to.
TPortSetting RefusedOfPair(ISerialLine& line, TSerialParity& lineNow, TSerialParity first, TPortSetting firstSetting,
                           TSerialParity second, TPortSetting secondSetting, uint32_t& error) {
    for (const auto& [parity, setting] : {std::make_pair(first, firstSetting), std::make_pair(second, secondSetting)}) {
        if (parity == lineNow) continue;  // a pty refuses a parity it has already
        const TLineResult set = line.SetParity(parity);
        if (!set) {
            error = set.SystemError;
            return setting;
        }
        lineNow = parity;
    }
    return TPortSetting::None;
}

TPortSetting RefusedMarkSpace(ISerialLine& line, TSerialParity& lineNow, uint32_t& error) {
    // Space last: the line rests on it.
    return RefusedOfPair(line, lineNow, TSerialParity::Mark, TPortSetting::MarkParity, TSerialParity::Space,
                         TPortSetting::SpaceParity, error);
}

TPortSetting RefusedEvenOdd(ISerialLine& line, TSerialParity& lineNow, uint32_t& error) {
    return RefusedOfPair(line, lineNow, TSerialParity::Even, TPortSetting::EvenOddParity, TSerialParity::Odd,
                         TPortSetting::EvenOddParity, error);
}

}  // namespace

// How the line makes the ninth bit, by the choice: None, or the setting it refused (error: the
// system's word). On an Auto line that takes mark and space, even and odd are asked too (a deaf
// scale is then asked with them), and the line is back on space parity.
TPortSetting TScaleComPort::ChooseNinthBit(ISerialLine& line, TSerialParity& lineNow, uint32_t& error) {
    TNinthBitState& ninthBit = Shared->NinthBit;
    if (NinthBitWay == TNinthBitChoice::MarkSpace) {
        ninthBit.Reset(TNinthBitMode::MarkSpace, TNinthBitLearnt::Forced, false);
        return RefusedMarkSpace(line, lineNow, error);
    }
    if (NinthBitWay == TNinthBitChoice::Emulated) {
        ninthBit.Reset(TNinthBitMode::Emulated, TNinthBitLearnt::Forced, false);
        return RefusedEvenOdd(line, lineNow, error);
    }
    const TPortSetting markSpace = RefusedMarkSpace(line, lineNow, error);
    if (markSpace != TPortSetting::None) {
        ninthBit.Reset(TNinthBitMode::Emulated, TNinthBitLearnt::DriverRefused, false);
        // A driver that refuses even and odd too cannot make the ninth bit at all: the report
        // names what it refused first.
        const uint32_t markSpaceError = error;
        if (RefusedEvenOdd(line, lineNow, error) == TPortSetting::None) return TPortSetting::None;
        error = markSpaceError;
        return markSpace;
    }
    uint32_t ignored = 0;  // even/odd refused here only means no fallback
    const bool evenOdd = RefusedEvenOdd(line, lineNow, ignored) == TPortSetting::None;
    if (lineNow != TSerialParity::Space) {
        const TLineResult set = line.SetParity(TSerialParity::Space);
        if (!set) {
            error = set.SystemError;
            return TPortSetting::SpaceParity;
        }
        lineNow = TSerialParity::Space;
    }
    ninthBit.Reset(TNinthBitMode::MarkSpace, TNinthBitLearnt::DriverTook, evenOdd);
    return TPortSetting::None;
}

bool TScaleComPort::DeviceHeldByLeftThread(const std::string& path) {
    TScaleCommThread::Reap(nullptr);  // those of ports that are gone, once they have ended
    bool held = false;
    for (auto it = LeftThreads.begin(); it != LeftThreads.end();) {
        // One that has ended goes (its join is at once); one that let go of its device only no
        // longer counts, but stays until it has ended.
        if (!it->Thread->Alive()) {
            it = LeftThreads.erase(it);
            continue;
        }
        if (!it->HoldsDevice->load()) {
            ++it;
            continue;
        }
        if (it->Path == path) held = true;
        ++it;
    }
    return held;
}

void TScaleComPort::OpenNamed(const std::string& name) {
    if (const int32_t number = ComNumberOf(name)) {
        Open(number);
        return;
    }
    Number = 0;
    NetworkName = name;
    if (!IsActive) OpenDevice();
}

// The path, or the network address, that Open uses.
std::string TScaleComPort::DevicePath() const { return NetworkName.empty() ? ScaleDevicePath(Number) : NetworkName; }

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
    TSerialParity lineNow = TSerialParity::None;
    std::unique_ptr<ISerialLine> line = NetworkName.empty() ? OpenComLine(path) : OpenNetworkLine(path);
    uint32_t error = 0;
    const TPortSetting ninthBit = ChooseNinthBit(*line, lineNow, error);
    if (ninthBit != TPortSetting::None) {
        Shared->NinthBit.Reset(TNinthBitMode::None, TNinthBitLearnt::None, false);
        Refuse(path, ninthBit, error);
    }
    if (NetworkName.empty()) {
        const TLineResult timeouts = static_cast<TComLine&>(*line).SetTimeouts();
        if (!timeouts) Refuse(path, TPortSetting::Timeouts, timeouts.SystemError);
    }
    auto thread = std::make_shared<TScaleCommThread>(static_cast<IExchangeSink&>(*this), Shared, std::move(line), lineNow);
    if (!thread->Launch()) {  // closes the line
        SystemError = GetLastError();
        throw EScaleComPort("Cannot open port '" + path + "'");
    }
    Thread = std::move(thread);
    ThreadPath = path;
    IsActive = true;
    // No pause here: the thread's events exist before it runs, so a start may follow at once.
}

void TScaleComPort::Refuse(const std::string& path, TPortSetting setting, uint32_t error) {
    SystemError = error;
    Refused = setting;
    throw EScaleComPort("Port '" + path + "' refused " + SettingName(setting), setting);
}

// The COM port at path, set to the scale's line without parity yet (each setting checked, so a
// refusal names the one the device would not take).
std::unique_ptr<ISerialLine> TScaleComPort::OpenComLine(const std::string& path) {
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
    DCB dcb{};
    dcb.DCBlength = sizeof(dcb);
    if (!GetCommState(device.Get(), &dcb)) Refuse(path, TPortSetting::ReadState, GetLastError());
    ApplyScaleLineSettings(dcb, XonLimit, XoffLimit);
    if (!SetupComm(device.Get(), InQueueSize, OutQueueSize))  // before SetCommState
        Refuse(path, TPortSetting::QueueSizes, GetLastError());
    dcb.Parity = NOPARITY;
    if (!SetCommState(device.Get(), &dcb)) Refuse(path, TPortSetting::LineState, GetLastError());
    return std::make_unique<TComLine>(device.Release(), dcb, std::move(claim));
}

// A port of a network serial server (RFC 2217): the line arrives set, without parity.
std::unique_ptr<ISerialLine> TScaleComPort::OpenNetworkLine(const std::string& address) {
    TLineResult result;
    std::unique_ptr<ISerialLine> line = OpenRfc2217Line(address, result);
    if (!line) {
        SystemError = result.SystemError;
        throw EScaleComPort("Cannot open port '" + address + "'");
    }
    SystemError = 0;
    return line;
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
    thread->AskToEnd();
    if (thread->RunningHandler()) {
        // Closed from inside this port's own handler: the thread waits for that handler, so it
        // cannot end now. It ends as soon as the handler returns; the port keeps it until then
        // (DeviceHeldByLeftThread, or its own end hands it to the main thread). Its device is
        // released already (Stop).
        thread->Detach();
        LeftThreads.push_back({path, std::move(holdsDevice), std::move(thread)});
        return;
    }
    // Serving the call queue while waiting: an exchange under way ends first and its handler
    // (or a chain's progress) runs here, inside the close.
    const bool ended = thread->WaitServingQueue();
    if (!ended) {
        // Not known to have ended: it tells nobody anything from here on; its device stays
        // refused to Open until the thread has let go of it. A port owned otherwise may be gone
        // by now: then the thread goes to the main thread's queue.
        thread->Detach();
        if (keep)
            LeftThreads.push_back({path, std::move(holdsDevice), std::move(thread)});
        else
            TScaleCommThread::Reap(std::move(thread));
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
