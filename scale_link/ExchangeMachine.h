// The decisions of one command exchange with the scale, as a pure step: (state, start / bytes
// received / a quiet wake-up, the time now) to (new state, what to send, parity switch, purge,
// done or failed). The exchange thread only pumps bytes and waits; everything it decides comes
// from here. No Win32, no clock: time is the caller's millisecond counter (wrap-around safe).
//
// Silence: every step where a scale byte is due must see one within SilenceLimit ms of the
// thread's last byte sent or received, at most (a byte SilenceLimit ms after it is in time, one
// a millisecond later is not). Wake-ups that bring no byte do not count as receive events: they
// neither end the exchange early nor keep a silent one alive.
#pragma once
#include <cstdint>
#include "CommandTable.h"
#include "ExchangeEnd.h"

enum class TExchangeOutcome : uint8_t { Running, Complete, Failure };

// What the thread does after a step, in this order: copy the first CopyCount received bytes into
// the record (advancing it), switch to space parity, send the Send bytes in one write, send
// SendRecord bytes of the record in one write, purge both driver queues, run the handler that
// Outcome names.
struct TExchangeAction {
    uint32_t CopyCount = 0;
    bool SpaceParity = false;
    uint8_t Send[3] = {0, 0, 0};
    uint8_t SendCount = 0;
    uint32_t SendRecord = 0;
    bool Purge = false;
    TExchangeOutcome Outcome = TExchangeOutcome::Running;
};

class TExchangeMachine {
public:
    static constexpr uint32_t SilenceLimit = 800;  // ms
    static constexpr uint32_t NoLimit = 0xFFFFFFFF;

    TExchangeState State() const { return CurrentState; }
    // Data-phase count: the bytes still due in a read phase, 0 otherwise (never negative: a write
    // phase hands its whole record to the thread in one action and has nothing left due).
    int32_t Remaining() const { return RemainingBytes; }

    // Idle: begins the exchange by sending the address (the port has set mark parity already).
    // Any other state: nothing.
    TExchangeAction Start(const TExchangeRequest& request, uint32_t now);

    // The thread has finished a write: the silence counts from here.
    void Sent(uint32_t now);

    // How many of the available queued bytes one receive event takes: one in a handshake state,
    // up to the rest of the record (and the end byte behind it) in the read phase.
    uint32_t BytesWanted(uint32_t available) const;

    // A receive event: the bytes that the read of BytesWanted obtained (count may be short).
    // arrivedBy: the time by which the first of them had come; lastAt: the time the last of them
    // came, from which the next silence counts. Bytes that came after the silence limit end the
    // exchange as the silence does.
    TExchangeAction Receive(const uint8_t* bytes, uint32_t count, uint32_t arrivedBy, uint32_t lastAt);
    // The same, all of the bytes at now.
    TExchangeAction Receive(const uint8_t* bytes, uint32_t count, uint32_t now) {
        return Receive(bytes, count, now, now);
    }

    // Right after an exchange completed, before the next start: another byte came after its end
    // byte. A byte put into a read record (a doubled acknowledgement) shifts the record by one
    // and makes its last byte pass for the end byte; the real end byte then follows. The
    // exchange fails instead (ByteAfterEnd, came noted): a failure action, purge included.
    // Any other time: nothing.
    TExchangeAction ByteAfterEnd(uint8_t came);

    // The last exchange completed a read phase whose record began with the acknowledgement byte
    // that had just come before it: a doubled acknowledgement cannot be told from such a record
    // until the byte after its end byte has had time to come.
    bool MayBeShifted() const { return FirstByteIsAck && End.Cause == TExchangeCause::Complete; }

    // A wake-up without a byte, or the end of a wait: fails the exchange once the silence
    // limit has passed, otherwise changes nothing.
    TExchangeAction Quiet(uint32_t now);

    // Milliseconds the thread may still wait for a byte; 0 once the silence limit has passed;
    // NoLimit while idle.
    uint32_t WaitLimit(uint32_t now) const;

    // What the thread saw beside the bytes, for the end's cause: line errors the driver
    // reported, the device no longer answering, a write that failed (with the system's code).
    // They change no decision: a vanished device or a lost write still ends by silence.
    void NoteLineErrors(uint32_t errors) { End.LineErrors |= errors; }
    void NoteDeviceVanished(uint32_t systemError);
    void NoteWriteFailed(uint32_t systemError);

    // How the last exchange ended (Cause None while it runs, and before the first).
    const TExchangeEnd& LastEnd() const { return End; }

private:
    TExchangeAction HandshakeByte(uint8_t byte);
    TExchangeAction BeginDataPhase();
    TExchangeAction Abort(TExchangeCause cause, uint32_t now, uint8_t came = 0);
    TExchangeCause SilenceCause() const;
    uint8_t ExpectedByte() const;

    TExchangeState CurrentState = TExchangeState::Idle;
    TExchangeRequest Request;
    int32_t RemainingBytes = 0;
    uint32_t LastActivity = 0;
    TExchangeEnd End;
    bool Vanished = false;
    bool WriteLost = false;
    bool FirstByteIsAck = false;
};
