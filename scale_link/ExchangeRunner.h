// One exchange, and the chain behind it, run to its end on a serial line: the exchange thread's
// work without the thread. The decisions come from TExchangeMachine; the runner does what they
// ask on the line (ISerialLine), reads what is due, makes the ninth bit (mark/space, or even/odd
// per byte), and tells its owner of each chain step. No system call of its own: the line and
// the clock are interfaces, so the same runner drives a Win32 COM port under the component's
// thread, and a POSIX tty (or a network line) natively.
//
// Threading contract: Run blocks the calling thread until the exchange has ended. The owner's
// calls (IRunnerOwner) are made on that thread; State may be read from any thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include "ExchangeChain.h"
#include "ExchangeMachine.h"
#include "LineClock.h"
#include "LineNinthBit.h"
#include "SerialLine.h"
#include "TraceSink.h"

class IRunnerOwner {
public:
    // The owner has asked the thread to end: a chain is asked for its next step, which does not
    // run, and the even/odd retry of a silent address is skipped.
    virtual bool Stopping() const = 0;
    // The exchange has taken its start (State is no longer Idle).
    virtual void Started() = 0;
    // A chain's step completed (nextSet: a stop cut the chain before next ran), and the end of
    // each exchange of a chain but its last; the owner keeps them for the main thread.
    virtual void StepCompleted(const TChainStep& step, bool nextSet, const TExchangeRequest& next) = 0;
    virtual void ExchangeEnded(const TExchangeEnd& end) = 0;
    // The chain has progressed and the line is busy with a record: a good moment to tell the
    // main thread (never waited for); at most every ProgressInterval ms.
    virtual void ProgressDue() = 0;

protected:
    ~IRunnerOwner() = default;
};

// How Run ended.
struct TRunOutcome {
    bool Ended = false;  // false: a stop cut a chain between two exchanges; no end is due
    bool Complete = false;
    TRecordBytes Received;  // the last exchange's bytes (a read's; none of a shifted record)
    TExchangeEnd End;
};

class TExchangeRunner {
public:
    // lineNow: the parity the line is set to. The ninth bit's way comes from ninthBit (its Mode
    // as the open left it), which the runner keeps from then on.
    TExchangeRunner(ISerialLine& line, TSerialParity lineNow, ILineClock& clock, ITraceSink& trace,
                    TNinthBitState& ninthBit);

    TRunOutcome Run(TScaleExchange exchange, IRunnerOwner& owner);

    // The machine's state of the exchange under way (0 when idle); any thread.
    uint8_t State() const { return StateValue; }

    static constexpr uint32_t ProgressInterval = 50;  // ms

private:
    void RunOne(bool followsChainStep);
    void ReadDue();
    bool ByteFollowsEnd(bool settle);
    bool QueryLine(uint32_t& queued);
    void WaitOutSilence();
    void SwitchParity(TSerialParity parity);
    void SendBytes(const uint8_t* bytes, uint32_t count, bool address);
    void SendEmulated(const uint8_t* bytes, uint32_t count, bool address);
    void NoteAddressAnswered();
    bool RetryEmulated();
    void GiveUpTrial();
    void Perform(const TExchangeAction& action, const uint8_t* received, bool address = false);
    bool ContinueChain();
    void WriteBytes(const uint8_t* buffer, uint32_t count);
    void Purge();

    ISerialLine& Line;
    ILineClock& Clock;
    ITraceSink& Trace;
    TNinthBitState& NinthBit;
    IRunnerOwner* Owner = nullptr;  // during Run
    std::atomic<uint8_t> StateValue{0};

    TExchangeMachine Machine;
    TExchangeRequest Request;
    TRecordBytes Record;  // a write: what it sends; a read: what has come (Filled bytes)
    uint32_t Filled = 0;
    std::unique_ptr<TExchangeChain> Chain;
    bool ChainGoesOn = false;  // the chain has set up its next exchange
    bool Stopped = false;      // a stop cut the chain between two exchanges
    TRunOutcome Outcome;
    uint32_t LastProgressPost = 0;
    bool ProgressWaiting = false;  // progress to tell once the exchange waits on its record
    // One read's bytes: the rest of the longest record and the end byte behind it.
    uint8_t Received[128];
    bool ParityRefused = false;  // this exchange: a parity switch failed, nothing more is sent
    bool LineDown = false;       // the line's last answer was a failure
    TSerialParity LineParity;    // what the line is set to now
    // The parity the bytes this exchange sends carry, for the wire trace (Wine's GetCommState on
    // a pty does not give it back).
    TSerialParity SendParity = TSerialParity::Mark;
    // The ninth bit. Emulating: even/odd per byte (else mark/space). OnTrial: the exchange under
    // way asks a scale deaf to mark/space once more with even/odd. Retrying: it starts again so.
    // LineBusyUntil: when the bytes of the last write have left the line (clock microseconds):
    // a parity switch waits for it.
    bool Emulating = false;
    bool OnTrial = false;
    bool Retrying = false;
    int64_t LineBusyUntil = 0;
};
