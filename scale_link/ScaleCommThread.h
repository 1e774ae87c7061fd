// TScaleCommThread: the exchange thread of one open port. It owns the device handle and does
// all overlapped I/O on it; the decisions of an exchange come from TExchangeMachine.
//
// Threading contract:
// - Created, begun, stopped and waited for only by its owner (the port) on the main thread. Its
//   events exist from construction, so the owner may begin or stop it at once.
// - TryBegin hands over the request and record while this thread is idle; this thread reads
//   them only after the start event. Received bytes are copied into the record, and write
//   records taken from it, under the owner's data lock.
// - The owner's end of an exchange (TCommThreadLinks::Ended) runs on the main thread through
//   MainThreadQueue::Synchronize; this thread blocks meanwhile, already idle.
#pragma once
#include <windows.h>
#include <atomic>
#include <cstdint>
#include <functional>
#include "Owners.h"
#include "ExchangeMachine.h"
#include "WireTrace.h"

// What the thread uses of its owner, handed over at construction; all of it must outlive the
// thread.
struct TCommThreadLinks {
    TCriticalSection& DataLock;  // held while bytes go into or come out of the record
    TWireTrace& Trace;           // fed with every byte sent and received
    // Main thread: an exchange has ended, complete or not, as end says. It may begin the next
    // exchange or stop the thread; the thread waits until it has returned.
    std::function<void(bool complete, const TExchangeEnd& end)> Ended;
};

class TScaleCommThread {
public:
    // Creates the events and then the thread, suspended; Resume starts it. The thread takes
    // ownership of handle and closes it when it ends. If an event or the thread cannot be
    // made, no thread exists (Ready is false) and the destructor closes handle. lineState is what
    // the owner last wrote to the device; the thread switches parity from its own copy of it.
    TScaleCommThread(TCommThreadLinks links, HANDLE handle, const DCB& lineState);
    // The thread must have ended (WaitServingQueue) before the object goes.
    ~TScaleCommThread();
    TScaleCommThread(const TScaleCommThread&) = delete;
    TScaleCommThread& operator=(const TScaleCommThread&) = delete;

    void Resume();
    bool Ready() const { return Thread.Get() != nullptr; }

    // Main thread: begins one exchange with record as its buffer, unless one is under way or
    // signalled and not yet taken (false: nothing changed). Drops both queues and sets mark
    // parity for the address byte first.
    bool TryBegin(const TExchangeRequest& request, uint8_t* record);
    // Main thread, under the data lock: the record position of the current exchange.
    const uint8_t* RecordPosition() const { return Data; }

    // Main thread: tells the thread to end. No I/O of the thread is outstanding while its
    // handler runs, so the device is released there and then when the handler is running now,
    // else just before a handler that runs later: a script that reconnects from inside the
    // handler finds the device free (a serial port opens exclusively).
    void Stop();
    // Called on the main thread when the owner lets go of a thread that has not ended (closed
    // from inside its own handler, or a wait for it that failed): it deletes itself when it ends,
    // and from now on runs no handler and neither reads nor writes the record it was given.
    void Detach();
    // True on the main thread while a handler of this thread runs.
    bool RunningHandler() const { return InHandler; }
    // Main thread: waits for the thread to end, serving the call queue meanwhile (its handlers
    // run inside the wait). False: it is not known to have ended.
    bool WaitServingQueue();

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

    const TCommThreadLinks Links;
    uint32_t Available = 0;
    std::atomic<uint8_t> State{0};
    // True from TryBegin's signal until the thread has taken it (State is still 0 then). The
    // thread looks at it before it sleeps, so the start event is set only for a sleeping thread.
    std::atomic<bool> StartSignalled{false};
    std::atomic<bool> Sleeping{false};  // the thread waits (or is about to) on the start event
    TFileHandle Handle;
    // The line settings last written to Handle: the main thread's TryBegin and this thread's
    // exchange take turns with it, never at once.
    DCB LineState;
    TUniqueHandle StopEvent;
    TUniqueHandle StartEvent;
    TExchangeRequest Request;  // written by TryBegin while idle, read by the exchange
    uint8_t* Data = nullptr;   // the record position, under Links.DataLock

    TExchangeMachine Machine;
    TUniqueHandle Thread;
    // The wait for input: a one-byte read with an event of its own, always completed (or
    // cancelled and completed) before WaitForInput returns.
    TUniqueHandle WaitEvent;
    uint8_t EarlyByte = 0;      // the byte that read brought
    bool HasEarlyByte = false;  // ... not yet handed to ReadBytes
    // Reads and writes each have an OVERLAPPED and event of their own.
    TUniqueHandle ReadEvent;
    TUniqueHandle WriteEvent;
    TUniqueHandle HandlerDone;  // signalled by the main thread when a handler call has run
    uint8_t Received[8192];     // one receive event's bytes (the driver's input queue size)
    bool InHandler = false;     // main thread only
    // The parity this exchange has set for the bytes it sends, for the wire trace (Wine's
    // GetCommState on a pty does not give it back).
    uint8_t SendParity = MARKPARITY;
    std::atomic<bool> Stopping{false};  // Stop was called (on the main thread)
    std::atomic<bool> Detached{false};
};
