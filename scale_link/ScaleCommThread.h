// TScaleCommThread: the exchange thread of one open port. It owns the device handle and does
// all overlapped I/O on it; the decisions of an exchange come from TExchangeMachine.
//
// Threading contract:
// - Created, started and stopped only by TScaleComPort on the main thread. StopEvent and
//   StartEvent exist from construction, so the port may signal them at once.
// - State is written by this thread only and read by the main thread (StartExchange).
// - The port's exchange fields are read by this thread only while an exchange runs; received
//   bytes are copied into the port's Data, and write records taken from it, under DataLock.
// - OnComplete / OnFailure run on the main thread through MainThreadQueue::Synchronize; this
//   thread blocks meanwhile, with State already 0.
#pragma once
#include <windows.h>
#include <atomic>
#include <cstdint>
#include "../base/Owners.h"
#include "ExchangeMachine.h"

class TScaleComPort;

class TScaleCommThread {
public:
    // Creates the events and the thread, suspended; Resume starts it. The thread takes
    // ownership of handle and closes it when it ends.
    TScaleCommThread(TScaleComPort& port, HANDLE handle);
    // The thread must have ended (WaitFor) before the object goes.
    ~TScaleCommThread();
    TScaleCommThread(const TScaleCommThread&) = delete;
    TScaleCommThread& operator=(const TScaleCommThread&) = delete;

    void Resume();
    HANDLE ThreadHandle() const { return Thread.Get(); }
    // The device handle, valid until the thread ends.
    HANDLE DeviceHandle() const { return Handle.Get(); }

    // Called on the main thread inside a handler of this thread that closes the port: the
    // thread cannot end while it waits for that handler, so it deletes itself when it ends.
    void Detach();
    // True on the main thread while a handler of this thread runs.
    bool RunningHandler() const { return InHandler; }

    TScaleComPort& Port;
    uint32_t Available = 0;
    std::atomic<uint8_t> State{0};
    // True from StartExchange's signal until the thread has taken it (State is still 0 then):
    // the port's own note, so it need not ask the start event.
    std::atomic<bool> StartSignalled{false};
    TFileHandle Handle;
    TUniqueHandle StopEvent;
    TUniqueHandle StartEvent;

private:
    enum class TWake { Bytes, Quiet, LineDown };

    static DWORD WINAPI ThreadProc(void* self);
    void Execute();
    void RunExchange();
    TWake WaitForInput();
    bool QueryInput();
    void WaitOutSilence();
    void Perform(const TExchangeAction& action, const uint8_t* received);
    void RunHandler(bool complete);
    uint32_t ReadBytes(uint8_t* buffer, uint32_t count);
    void WriteBytes(const uint8_t* buffer, uint32_t count);

    TExchangeMachine Machine;
    TUniqueHandle Thread;
    // The wait for input: a one-byte read with an event of its own, always completed (or
    // cancelled and completed) before WaitForInput returns.
    TUniqueHandle WaitEvent;
    uint8_t EarlyByte = 0;       // the byte that read brought
    bool HasEarlyByte = false;   // ... not yet handed to ReadBytes
    // Reads and writes each have an OVERLAPPED and event of their own.
    TUniqueHandle ReadEvent;
    TUniqueHandle WriteEvent;
    uint8_t Received[8192];      // one receive event's bytes (the driver's input queue size)
    bool InHandler = false;      // main thread only
    // The parity this exchange has set for the bytes it sends, for the wire trace (Wine's
    // GetCommState on a pty does not give it back).
    uint8_t SendParity = MARKPARITY;
    std::atomic<bool> Detached{false};
};
