// The serial line to the scale: TScaleComPort owns the port's settings and the exchange thread;
// TScaleCommThread carries every byte of one command exchange at a time.
//
// Threading contract:
// - Every TScaleComPort operation runs on the host's main thread.
// - The exchange thread owns the device handle and does all overlapped I/O on it. It reads
//   ScaleNumber, Command, SubCode, GoodsNumber, Data and the handlers while an exchange runs;
//   the main thread changes them only while the thread is idle (between a handler and the
//   next StartExchange), which the rule of one pending operation guarantees.
// - OnComplete / OnFailure run on the main thread through the main-thread call queue; the
//   exchange thread blocks until the handler has run, so a handler may start the next exchange.
// - DataLock guards the bytes at Data: the thread holds it only while it copies bytes into or
//   out of the caller's record, and the main thread takes it to read or write a record that
//   may be under an exchange.
#pragma once
#include <windows.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include "../base/Owners.h"
#include "ExchangeEnd.h"
#include "WireTrace.h"

using THandler = std::function<void()>;  // empty = unset, skipped silently

class EScaleComPort : public std::runtime_error {
public:
    explicit EScaleComPort(const std::string& message) : std::runtime_error(message) {}
};

class TScaleCommThread;

// Sets the device's line settings to lineState with its parity replaced (lineState keeps the new
// parity). lineState must be what was last written to the device: nothing is read back.
void SetDeviceParity(HANDLE device, DCB& lineState, uint8_t parity);

// Owned through a shared pointer by the component, so that a close can keep the port alive while
// handlers run inside it; a port owned otherwise works the same, without that guard.
class TScaleComPort : public std::enable_shared_from_this<TScaleComPort> {
public:
    TScaleComPort();
    ~TScaleComPort();  // closes an open port first
    TScaleComPort(const TScaleComPort&) = delete;
    TScaleComPort& operator=(const TScaleComPort&) = delete;

    bool Active = false;
    int32_t PortNumber = 0;
    const int32_t InQueueSize = 8192;
    const int32_t XoffLimit;
    const int32_t XonLimit;
    const int32_t OutQueueSize = 8192;
    uint8_t ScaleNumber = 0;
    uint8_t Command = 0;
    uint8_t SubCode = 0;
    uint16_t GoodsNumber = 0;
    uint8_t* Data = nullptr;
    THandler OnComplete;
    THandler OnFailure;
    mutable TCriticalSection DataLock;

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

    // Begins one exchange described by the fields above with data as the record buffer; returns
    // at once. True: exactly one of OnComplete / OnFailure will run later. False: the thread is
    // busy and nothing changed. Raises EScaleComPort "Port not open" on a closed port.
    bool StartExchange(uint8_t* data);

    void PurgeInput();
    void PurgeOutput();
    // Both queues in one call, as StartExchange drops them: one trip to the driver, not two.
    void PurgeQueues();
    // Switches the parity bit of the bytes sent from now on. The line's other settings are the
    // ones Open wrote and nothing else changes them, so they are kept here and written back
    // with the new parity in one SetCommState, without reading the device state first.
    // Main thread while the exchange thread is idle, or the exchange thread during an exchange.
    void SetParity(uint8_t parity);

    // The path that Open uses for PortNumber.
    std::string DevicePath() const;

private:
    void Open();
    void Close();
    std::unique_ptr<TScaleCommThread> Thread;
    DCB LineState{};  // the settings Open wrote; SetParity changes only their Parity
};
