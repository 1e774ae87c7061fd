// TScaleCommThread: the exchange thread of one open port. It owns the device handle and does
// all I/O on it, blocking, on a handle opened without overlapped I/O: a read asks for the bytes
// the exchange is due next and wakes when they have come or the silence limit has passed. The
// decisions of an exchange come from TExchangeMachine.
//
// Threading contract:
// - Created, begun, stopped and waited for only by its owner (the port) on the main thread. Its
//   events exist from construction, so the owner may begin or stop it at once.
// - TryBegin hands over the request and record while this thread is idle; this thread reads
//   them only after the start event. Received bytes are copied into the record, and write
//   records taken from it, under the owner's data lock.
// - Only this thread makes driver calls on the handle once it runs (the purges and parity
//   switches too): on a handle without overlapped I/O another thread's call would wait behind
//   a read. No read outlasts one slice (ReadSlice), and an exchange the silence limit, so a
//   stop is taken within it (Windows XP cannot cancel another thread's blocking read).
// - The owner's end of an exchange (TCommThreadLinks::Ended) runs on the main thread through
//   MainThreadQueue::Synchronize; this thread blocks meanwhile, already idle.
#pragma once
#include <windows.h>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include "Owners.h"
#include "ExchangeChain.h"
#include "ExchangeMachine.h"
#include "LineNinthBit.h"
#include "LineSettings.h"
#include "WireTrace.h"

// What the thread uses of its owner, handed over at construction; all of it must outlive the
// thread.
struct TCommThreadLinks {
    TCriticalSection& DataLock;  // held while bytes go into or come out of the record
    TWireTrace& Trace;           // fed with every byte sent and received
    // How the line makes the ninth bit: set by Open before the thread runs, then kept by the
    // thread (a deaf scale may move it to even/odd).
    TNinthBitState& NinthBit;
    // Main thread: an exchange has ended, complete or not, as end says. It may begin the next
    // exchange or stop the thread; the thread waits until it has returned.
    std::function<void(bool complete, const TExchangeEnd& end)> Ended;
    // This thread, under DataLock: an exchange of a chain completed and the chain goes on.
    std::function<void(const TExchangeEnd& end)> ChainStepEnded;
    // This thread, under DataLock: the chain has progressed (the owner posts it, never waits).
    std::function<void()> ChainProgressed;
};

class TScaleCommThread {
public:
    // Creates the events and then the thread, suspended; Resume starts it. The thread takes
    // ownership of handle and of the port's claim on it (PortClaim.h) and closes both when it
    // releases the device. If an event or the thread cannot be made, no thread exists (Ready is
    // false) and the destructor closes them. lineState is what the owner last wrote to the
    // device; the thread switches parity from its own copy of it.
    TScaleCommThread(TCommThreadLinks links, HANDLE handle, const DCB& lineState, TUniqueHandle claim = TUniqueHandle());
    // The thread must have ended (WaitServingQueue) before the object goes.
    ~TScaleCommThread();
    TScaleCommThread(const TScaleCommThread&) = delete;
    TScaleCommThread& operator=(const TScaleCommThread&) = delete;

    void Resume();
    bool Ready() const { return Thread.Get() != nullptr; }

    // Main thread: begins one exchange with record as its buffer, unless one is under way, or
    // signalled and not yet taken, or a chain runs (false: nothing changed). The thread drops
    // both queues and sets mark parity for the address byte first. chain: not null for the
    // first exchange of a chain, whose next exchanges this thread then runs by itself until the
    // chain is complete, an exchange fails, or the thread is stopped.
    bool TryBegin(const TExchangeRequest& request, uint8_t* record, TExchangeChain* chain = nullptr);
    // True until the device is released (the thread's end, or a stop inside its handler); the
    // owner may keep it past the thread's life.
    std::shared_ptr<std::atomic<bool>> HoldsDevice() const { return DeviceHeld; }
    // Main thread, under the data lock: the record position of the current exchange.
    const uint8_t* RecordPosition() const { return Data; }

    // Main thread: tells the thread to end. No I/O of the thread is outstanding while its
    // handler runs, so the device is released there and then when the handler is running now,
    // else just before a handler that runs later: a script that reconnects from inside the
    // handler finds the device free (a serial port opens exclusively).
    void Stop();
    // Called on the main thread when the owner lets go of a thread that has not ended (closed
    // from inside its own handler, or a wait for it that failed): it deletes itself when it ends,
    // and from now on runs no handler, asks no chain and neither reads nor writes the record it
    // was given.
    void Detach();
    // True on the main thread while a handler of this thread runs.
    bool RunningHandler() const { return InHandler; }
    // Main thread: waits for the thread to end, serving the call queue meanwhile (its handlers
    // run inside the wait). False: it is not known to have ended.
    bool WaitServingQueue();

private:
    static DWORD WINAPI ThreadProc(void* self);
    void Execute();
    void RunExchange();
    void RunOneExchange(bool followsChainStep);
    void ReadDue();
    void SetReadSlice(uint32_t slice);
    bool ByteFollowsEnd(bool settle);
    void SaveRecord();
    bool QueryLine(uint32_t& queued);
    void WaitOutSilence();
    void SwitchParity(uint8_t parity);
    void SendBytes(const uint8_t* bytes, uint32_t count, bool address);
    void SendEmulated(const uint8_t* bytes, uint32_t count, bool address);
    void NoteAddressAnswered();
    bool RetryEmulated();
    void GiveUpTrial();
    void Perform(const TExchangeAction& action, const uint8_t* received, bool address = false);
    void RunHandler(bool complete);
    bool ContinueChain();
    void PostDueProgress();
    void WriteBytes(const uint8_t* buffer, uint32_t count);
    void ReleaseDevice();

    const TCommThreadLinks Links;
    std::atomic<uint8_t> State{0};
    // True from TryBegin's signal until the thread has taken it (State is still 0 then). The
    // thread looks at it before it sleeps, so the start event is set only for a sleeping thread.
    std::atomic<bool> StartSignalled{false};
    std::atomic<bool> Sleeping{false};  // the thread waits (or is about to) on the start event
    TFileHandle Handle;
    TUniqueHandle Claim;  // the port's claim on the device, let go of together with Handle
    // The line settings last written to Handle: the main thread's TryBegin and this thread's
    // exchange take turns with it, never at once.
    DCB LineState;
    TUniqueHandle StopEvent;
    TUniqueHandle StartEvent;
    TExchangeRequest Request;  // written by TryBegin while idle, read by the exchange
    uint8_t* Data = nullptr;   // the record position, under Links.DataLock
    TExchangeChain* Chain = nullptr;     // the chain under way, under Links.DataLock
    std::atomic<bool> ChainRunning{false};  // from TryBegin of a chain until it has ended
    bool ChainGoesOn = false;            // this thread: the chain has set up its next exchange
    uint32_t Slice = ReadSlice;          // this thread: the read time-out in force (ms)
    // This thread, under Links.DataLock: the read record as it was before this exchange wrote
    // into it (from its first bytes on), and where it starts.
    bool RecordSaved = false;
    uint8_t* RecordStart = nullptr;
    uint32_t SavedLength = 0;
    uint8_t SavedRecord[128];
    uint32_t LastProgressPost = 0;       // this thread: when the chain's progress was last posted
    bool ProgressDue = false;            // this thread: progress to post once the exchange waits on its data

    TExchangeMachine Machine;
    TUniqueHandle Thread;
    TUniqueHandle HandlerDone;  // signalled by the main thread when a handler call has run
    // One read's bytes: the rest of the longest record and the end byte behind it.
    uint8_t Received[128];
    bool InHandler = false;     // main thread only
    bool ParityRefused = false;  // this exchange: a parity switch failed, nothing more is sent
    bool LineDown = false;       // the driver's last answer about the line was a failure
    std::shared_ptr<std::atomic<bool>> DeviceHeld = std::make_shared<std::atomic<bool>>(true);
    // The parity this exchange has set for the bytes it sends, for the wire trace (Wine's
    // GetCommState on a pty does not give it back).
    uint8_t SendParity = MARKPARITY;
    // This thread: the ninth bit. Emulating: even/odd per byte (else mark/space). OnTrial: the
    // exchange under way asks a scale deaf to mark/space once more with even/odd. Retrying: it
    // starts again so. LineBusyUntil: when the bytes of the last write have left the line
    // (performance-counter microseconds): a parity switch waits for it.
    bool Emulating = false;
    bool OnTrial = false;
    bool Retrying = false;
    int64_t LineBusyUntil = 0;
    std::atomic<bool> Stopping{false};  // Stop was called (on the main thread)
    std::atomic<bool> Detached{false};
};
