// The serial line to the scale: TScaleComPort owns the port's settings and the exchange thread;
// TScaleCommThread carries every byte of one command exchange at a time.
//
// Threading contract:
// - Every TScaleComPort operation runs on the host's main thread.
// - An exchange is a value: StartExchange copies its request and handlers, so nothing the caller
//   changes afterwards reaches the exchange under way. The exchange thread reads only that copy,
//   the record buffer at Record and its own state.
// - The exchange thread owns the device handle and does all I/O on it (blocking reads and
//   writes on a handle opened without overlapped I/O, the purges and the parity switches): on
//   such a handle a driver call from another thread would wait behind a read. The port touches
//   the device only in Open, before the thread runs.
// - OnComplete / OnFailure run on the main thread through the main-thread call queue; the
//   exchange thread blocks until the handler has run, so a handler may start the next exchange.
//   A chain's exchanges follow each other on the exchange thread without it (ExchangeChain.h);
//   its progress reaches the main thread as posted calls that nothing waits for. A close ends a
//   chain after the exchange under way: the chain is asked for its next step, which never runs,
//   and no handler follows.
// - The data lock guards the record buffer. It is the owner's (the component's session holds
//   the one that guards its records) and the port shares it: the thread holds it only while it
//   copies bytes into or out of the caller's record, and the owner takes it to read or write a
//   record that may be under an exchange.
#pragma once
#include <windows.h>
#include <cstdint>
#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>
#include "Owners.h"
#include "ExchangeChain.h"
#include "ExchangeEnd.h"
#include "LineNinthBit.h"
#include "PortSettings.h"
#include "WireTrace.h"

using THandler = std::function<void()>;  // empty = unset, skipped silently

class EScaleComPort : public std::runtime_error {
public:
    explicit EScaleComPort(const std::string& message, TPortSetting refused = TPortSetting::None)
        : std::runtime_error(message), Refused(refused) {}
    TPortSetting Refused;  // None: the device could not be opened (or the thread not made)
};

class TScaleCommThread;

// One exchange, as the caller describes it.
struct TScaleExchange {
    TExchangeRequest Request;   // its HasData is taken from Record
    uint8_t* Record = nullptr;  // read or written in place; null: no record buffer
    // Null: a single exchange. Otherwise the first of a chain (ExchangeChain.h): the thread runs
    // the chain's exchanges one after another; OnComplete runs once the chain is complete, and
    // OnFailure when any of its exchanges fails.
    TExchangeChain* Chain = nullptr;
    THandler OnComplete;
    THandler OnFailure;
    // Posted to the main thread, not waited for, when the chain says it has progressed; always
    // before the chain's own end handler.
    THandler OnProgress;
};

// Owned through a shared pointer by the component, so that a close can keep the port alive while
// handlers run inside it; a port owned otherwise works the same, without that guard.
class TScaleComPort : public std::enable_shared_from_this<TScaleComPort> {
public:
    // dataLock: the lock the owner reads and writes its records under. Shared, because a port
    // whose close could not wait for its thread is left to that thread, lock and all; a port on
    // its own makes one of its own.
    explicit TScaleComPort(std::shared_ptr<TCriticalSection> dataLock = std::make_shared<TCriticalSection>());
    ~TScaleComPort();  // closes an open port first
    TScaleComPort(const TScaleComPort&) = delete;
    TScaleComPort& operator=(const TScaleComPort&) = delete;

    bool Active = false;
    int32_t PortNumber = 0;
    const int32_t InQueueSize = 8192;
    const int32_t XoffLimit;
    const int32_t XonLimit;
    const int32_t OutQueueSize = 8192;

    // Field diagnostics. LastExchange and ExchangesEnded are written under DataLock as each
    // exchange ends: on the main thread just before an exchange's handler runs, on the exchange
    // thread between the exchanges of a chain. OpenError by Open (0 after a good open). Trace is
    // fed by the exchange thread (see WireTrace.h).
    TExchangeEnd LastExchange;
    uint32_t ExchangesEnded = 0;
    uint32_t OpenError = 0;
    TPortSetting RefusedSetting = TPortSetting::None;  // by the last open; None after a good one
    TWireTrace Trace;
    // The ninth bit: how the next Open makes it (main thread), and how the open port makes it
    // (LineNinthBit.h). Auto: mark and space when the driver takes them; even/odd per byte when
    // it refuses them, or when the scale stays deaf to its address with mark and space and
    // answers with even/odd (the port keeps that way until it is closed).
    TNinthBitChoice NinthBitChoice = TNinthBitChoice::Auto;
    TNinthBitState NinthBit;

    // Opens (true) or closes (false) the device unless Active already equals value.
    // Open raises EScaleComPort "Cannot open port '\\.\COMn'" and leaves Active false, also
    // when the thread or one of its events cannot be made, while a thread this port let go
    // of (see Close) still holds the same device, and while any other port, in this process or
    // another, holds it (its claim, PortClaim.h): the two would share the line (Wine lets a
    // port be opened twice; Windows refuses the second open with ERROR_ACCESS_DENIED, which
    // OpenError then holds too). A device that refuses one of the line settings raises
    // "Port '\\.\COMn' refused <setting>" with Refused naming it, and is closed again; a
    // refused mark or space parity only when even and odd are refused too, or the choice is
    // MarkSpace.
    // Close blocks until the exchange thread ends, running queued handlers meanwhile: an
    // exchange under way finishes or times out first and its handler runs inside the close.
    // If the wait fails, the thread is let go of: it ends by itself once its exchange has run
    // out, runs no handler, and Open refuses its device until then.
    // Active is false, and the thread no longer the port's, before that wait: a handler inside
    // it sees a closed port (and may open it again, or destroy the port), and the device is
    // released before the handler runs. Closed from inside its own handler, the port lets the
    // thread end by itself once the handler returns, and releases the device at once.
    void SetActive(bool value);

    // Begins the exchange; returns at once. True: exactly one of its OnComplete / OnFailure
    // will run later. False: the thread is busy and nothing changed. Raises EScaleComPort
    // "Port not open" on a closed port.
    bool StartExchange(TScaleExchange exchange);

    // Where the next byte of the exchange under way (or the last one) goes or comes from;
    // null on a closed port. For checks of how far an exchange got.
    const uint8_t* RecordPosition() const;

    // Forgets the handlers of the exchange under way: a thread that outlives its port's owner
    // then runs none of the owner's code.
    void DropHandlers();

    // The path that Open uses for PortNumber.
    std::string DevicePath() const;

private:
    void Open();
    TPortSetting ChooseNinthBit(HANDLE device, DCB& dcb);
    // True while a thread this port let go of still holds the device at path.
    bool DeviceHeldByLeftThread(const std::string& path);
    void Close();
    // The thread's word that an exchange has ended (main thread): notes the end and runs the
    // handler that complete names.
    void ExchangeEnded(bool complete, const TExchangeEnd& end);
    // Notes the end in LastExchange and ExchangesEnded; the caller holds the data lock.
    void NoteExchangeEnd(const TExchangeEnd& end);
    const std::shared_ptr<TCriticalSection> DataLock;  // never null
    std::unique_ptr<TScaleCommThread> Thread;
    // The threads this port let go of that had not ended, with their device paths: main thread.
    struct TLeftThread {
        std::string Path;
        std::shared_ptr<std::atomic<bool>> HoldsDevice;
    };
    std::vector<TLeftThread> LeftThreads;
    std::string ThreadPath;  // the device path Thread was opened on
    // The handlers of the exchange under way: main thread only (set by StartExchange, run by
    // ExchangeEnded, and by the progress posts).
    THandler OnComplete;
    THandler OnFailure;
    THandler OnProgress;
    // Exchange thread: the chain has progressed; posts one call at a time to the main thread.
    void PostProgress();
    // Main thread, once the thread posts no more (it has ended or was let go of): drops the
    // progress posts that have not run.
    void DropProgressPosts();
    // True from a progress post until it has run.
    std::atomic<bool> ProgressPosted{false};
};
