// The serial line to the scale: TScaleComPort owns the port's settings and the exchange thread;
// TScaleCommThread carries every byte of one command exchange at a time.
//
// Threading contract:
// - Every TScaleComPort operation runs on the host's main thread.
// - An exchange is a value both ways: StartExchange takes its request, the record it sends and
//   its chain (ExchangeChain.h), and its end hands back the bytes that came. Nothing the caller
//   owns is reachable from the exchange thread, so the caller's data needs no lock.
// - The exchange thread owns the device handle and does all I/O on it (blocking reads and
//   writes on a handle opened without overlapped I/O, the purges and the parity switches): on
//   such a handle a driver call from another thread would wait behind a read. The port touches
//   the device only in Open, before the thread runs.
// - The sink's calls run on the main thread through the main-thread call queue; the exchange
//   thread blocks until ExchangeEnded has returned, so it may start the next exchange. A
//   chain's exchanges follow each other on the exchange thread without it; its progress reaches
//   the main thread as posted calls that nothing waits for. A close ends a chain after the
//   exchange under way: the chain is asked for its next step, which never runs, and the close
//   hands the sink the chain's last report (ChainProgressed) instead of an end.
#pragma once
#include <windows.h>
#include <cstdint>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>
#include "Owners.h"
#include "ExchangeChain.h"
#include "ExchangeEnd.h"
#include "LineNinthBit.h"
#include "PortSettings.h"
#include "SerialLine.h"
#include "WireTrace.h"


class EScaleComPort : public std::runtime_error {
public:
    explicit EScaleComPort(const std::string& message, TPortSetting refused = TPortSetting::None)
        : std::runtime_error(message), Refused(refused) {}
    TPortSetting Refused;  // None: the device could not be opened (or the thread not made)
};

class TScaleCommThread;
struct TLineShared;

// Owned through a shared pointer by the component, so that a close can keep the port alive while
// handlers run inside it; a port owned otherwise works the same, without that guard.
class TScaleComPort : public std::enable_shared_from_this<TScaleComPort>, private IExchangeSink {
public:
    TScaleComPort();
    ~TScaleComPort();  // closes an open port first
    TScaleComPort(const TScaleComPort&) = delete;
    TScaleComPort& operator=(const TScaleComPort&) = delete;

    static constexpr int32_t InQueueSize = 8192;
    static constexpr int32_t OutQueueSize = 8192;
    static constexpr int32_t XoffLimit = InQueueSize / 2;
    static constexpr int32_t XonLimit = InQueueSize / 4 * 3;

    bool Active() const { return IsActive; }
    // The port last asked for (Open): the one asked last, open or not.
    int32_t PortNumber() const { return Number; }
    // As people name it: "COMn", or the network port's address.
    std::string Name() const { return NetworkName.empty() ? "COM" + std::to_string(Number) : NetworkName; }

    // Field diagnostics, main thread. LastExchange and ExchangesEnded follow the thread's word of
    // each end: before the sink hears of it, and with a chain's progress. OpenError by Open (0
    // after a good open), RefusedSetting too (None after a good one). The trace is fed by the
    // exchange thread (see WireTrace.h) and guards itself.
    const TExchangeEnd& LastExchange() const { return LastEnd; }
    uint32_t ExchangesEnded() const { return EndCount; }
    uint32_t OpenError() const { return SystemError; }
    TPortSetting RefusedSetting() const { return Refused; }
    TWireTrace& Trace();

    // The ninth bit: how the next Open makes it (main thread), and how the open port makes it
    // (LineNinthBit.h). Auto: mark and space when the driver takes them; even/odd per byte when
    // it refuses them, or when the scale stays deaf to its address with mark and space and
    // answers with even/odd (the port keeps that way until it is closed).
    void ChooseNinthBit(TNinthBitChoice choice) { NinthBitWay = choice; }
    TNinthBitChoice NinthBitChoice() const { return NinthBitWay; }
    const TNinthBitState& NinthBit() const;

    // Open opens COMn unless the port is open already (then it only notes the number: the
    // number is the one asked last, as the script reads it back). It raises EScaleComPort "Cannot open port '\\.\COMn'" and leaves Active false, also
    // when the thread or one of its events cannot be made, while a thread this port let go
    // of (see Close) still holds the same device, and while any other port, in this process or
    // another, holds it (its claim, PortClaim.h): the two would share the line (Wine lets a
    // port be opened twice; Windows refuses the second open with ERROR_ACCESS_DENIED, which
    // OpenError then holds too). A device that refuses one of the line settings raises
    // "Port '\\.\COMn' refused <setting>" with Refused naming it, and is closed again; a
    // refused mark or space parity only when even and odd are refused too, or the choice is
    // MarkSpace.
    // Close does nothing on a closed port. It blocks until the exchange thread ends, running queued handlers meanwhile: an
    // exchange under way finishes or times out first and its handler runs inside the close.
    // If the wait fails, the thread is let go of: it ends by itself once its exchange has run
    // out, runs no handler, and Open refuses its device until then.
    // Active is false, and the thread no longer the port's, before that wait: a handler inside
    // it sees a closed port (and may open it again, or destroy the port), and the device is
    // released before the handler runs. Closed from inside its own handler, the port lets the
    // thread end by itself once the handler returns, and releases the device at once.
    void Open(int32_t portNumber);
    // The same by name: "COMn" (any case) as Open(n), or "rfc2217://HOST:PORT", a port of a
    // network serial server (Telnet COM-port control). PortNumber is 0 for a network port. A
    // server that cannot be reached, or that does not speak the protocol, raises "Cannot open
    // port" with OpenError saying why (the system's error, or the line's own, Rfc2217LineErrors.h).
    void OpenNamed(const std::string& name);
    void Close();

    // Who hears of the exchanges (main thread); null: nobody, so a thread that outlives its
    // port's owner runs none of the owner's code.
    void SetSink(IExchangeSink* sink) { Sink = sink; }

    // Begins the exchange; returns at once. True: the sink's ExchangeEnded will run exactly once
    // later (unless a close stops a chain between two of its exchanges: the close then hands
    // the sink its last report). False: the thread is busy and nothing changed. Raises
    // EScaleComPort "Port not open" on a closed port.
    bool StartExchange(TScaleExchange exchange);

    // The path that Open uses for PortNumber.
    std::string DevicePath() const;

private:
    void OpenDevice();
    TPortSetting ChooseNinthBit(ISerialLine& line, TSerialParity& lineNow, uint32_t& error);
    std::unique_ptr<ISerialLine> OpenComLine(const std::string& path);
    std::unique_ptr<ISerialLine> OpenNetworkLine(const std::string& address);
    [[noreturn]] void Refuse(const std::string& path, TPortSetting setting, uint32_t error);
    // True while a thread this port let go of still holds the device at path.
    bool DeviceHeldByLeftThread(const std::string& path);
    void CloseDevice();
    // The thread's word (main thread): notes its ends, then tells the sink.
    void ChainProgressed(TChainReport report) override;
    void ExchangeEnded(TExchangeResult result) override;
    // Takes the ends the thread has noted into LastExchange and ExchangesEnded.
    void NoteEnds(TScaleCommThread& thread);
    bool IsActive = false;
    int32_t Number = 0;
    std::string NetworkName;  // the network port's address; empty for a COM port
    TExchangeEnd LastEnd;
    uint32_t EndCount = 0;
    uint32_t SystemError = 0;
    TPortSetting Refused = TPortSetting::None;
    TNinthBitChoice NinthBitWay = TNinthBitChoice::Auto;
    const std::shared_ptr<TLineShared> Shared;  // never null; shared with the threads
    IExchangeSink* Sink = nullptr;
    std::shared_ptr<TScaleCommThread> Thread;
    // The threads this port let go of that had not ended, with their device paths: main thread.
    // They are freed here, on the main thread, never by themselves.
    struct TLeftThread {
        std::string Path;
        std::shared_ptr<std::atomic<bool>> HoldsDevice;
        std::shared_ptr<TScaleCommThread> Thread;  // never null; dropped once it has ended
    };
    std::vector<TLeftThread> LeftThreads;
    std::string ThreadPath;  // the device path Thread was opened on
};
