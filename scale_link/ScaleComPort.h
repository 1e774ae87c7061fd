// The serial line to the scale: TScaleComPort owns the port's settings and the exchange thread;
// TScaleCommThread carries every byte of one command exchange at a time.
//
// Threading contract:
// - Every TScaleComPort operation runs on the host's main thread.
// - An exchange is a value: StartExchange copies its request and handlers, so nothing the caller
//   changes afterwards reaches the exchange under way. The exchange thread reads only that copy,
//   the record buffer at Record and its own state.
// - The exchange thread owns the device handle and does all overlapped I/O on it; the port
//   touches the device only while that thread is idle (in StartExchange).
// - OnComplete / OnFailure run on the main thread through the main-thread call queue; the
//   exchange thread blocks until the handler has run, so a handler may start the next exchange.
// - The data lock guards the record buffer. It is the owner's (the component's session holds
//   the one that guards its records) and the port shares it: the thread holds it only while it
//   copies bytes into or out of the caller's record, and the owner takes it to read or write a
//   record that may be under an exchange.
#pragma once
#include <windows.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include "Owners.h"
#include "ExchangeEnd.h"
#include "WireTrace.h"

using THandler = std::function<void()>;  // empty = unset, skipped silently

class EScaleComPort : public std::runtime_error {
public:
    explicit EScaleComPort(const std::string& message) : std::runtime_error(message) {}
};

class TScaleCommThread;

// One exchange, as the caller describes it.
struct TScaleExchange {
    TExchangeRequest Request;   // its HasData is taken from Record
    uint8_t* Record = nullptr;  // read or written in place; null: no record buffer
    THandler OnComplete;
    THandler OnFailure;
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

    // Field diagnostics. LastExchange and ExchangesEnded are written on the main thread just
    // before each exchange's handler runs; OpenError by Open (0 after a good open). Trace is
    // fed by the exchange thread (see WireTrace.h).
    TExchangeEnd LastExchange;
    uint32_t ExchangesEnded = 0;
    uint32_t OpenError = 0;
    TWireTrace Trace;

    // Opens (true) or closes (false) the device unless Active already equals value.
    // Open raises EScaleComPort "Cannot open port '\\.\COMn'" and leaves Active false, also
    // when the thread or one of its events cannot be made.
    // Close blocks until the exchange thread ends, running queued handlers meanwhile: an
    // exchange under way finishes or times out first and its handler runs inside the close.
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
    void Close();
    // The thread's word that an exchange has ended (main thread): notes the end and runs the
    // handler that complete names.
    void ExchangeEnded(bool complete, const TExchangeEnd& end);
    const std::shared_ptr<TCriticalSection> DataLock;  // never null
    std::unique_ptr<TScaleCommThread> Thread;
    // The handlers of the exchange under way: main thread only (set by StartExchange, run by
    // ExchangeEnded).
    THandler OnComplete;
    THandler OnFailure;
};
