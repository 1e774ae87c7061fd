// The scale's side of one exchange as a pure step: (state, host byte + its parity) -> what to send.
// No I/O and no clock: the caller pumps bytes in, sends the segments with whatever timing it
// likes, and tells the engine when it gives up an exchange from outside (host silence, unplug).
// Threading: not synchronised; owned and used by the scale's event loop thread.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "FaultPlan.h"
#include "Hex.h"
#include "ScaleState.h"

namespace NVirtualScale {

// The parity the host had set when its byte arrived (read from the pty's termios).
enum class TParity { Mark, Space, Other };

// One thing the scale sends: a handshake byte or a record.
struct TSegment {
    TStep Step;
    TBytes Bytes;
    std::uint32_t DelayMs = 0;  // extra wait before the first byte
    bool Burst = false;         // this and all later segments of the reaction go out in one write()
};

// How an exchange ended, as seen by the scale.
enum class TResult {
    Ok,              // end byte sent
    UnknownCommand,  // command not in the table: the scale stayed silent
    UnknownRecord,   // sub-record not in the table: the scale stayed silent after the header
    Fault,           // an injected silence, wrong byte or cut record
    Unplugged,       // the pty went away during the exchange
    Timeout,         // the host went quiet mid-exchange
    Interrupted,     // the host began a new exchange before this one ended
};

const char* ResultName(TResult result);

struct TExchangeInfo {
    int Command = -1;  // -1: not received
    int Sub = -1;      // -1: none / not received
    int Goods = -1;    // -1: none / not received
    int Scale = -1;    // the scale number the exchange was addressed to
};

struct TOutcome {
    TExchangeInfo Info;
    TResult Result;
};

struct TReaction {
    std::vector<TSegment> Segments;               // to send, in order
    bool IsAddress = false;                       // the byte was taken as an address (mark parity)
    bool StartsExchange = false;                  // ... and it was this scale's number
    bool InExchangeByte = false;                  // a non-address byte of a running exchange
    bool ParityViolation = false;                 // address not mark, or a later byte not space
    bool Stray = false;                           // a non-address byte outside any exchange, ignored
    std::optional<std::uint8_t> Command;          // the command byte, when this was it
    std::optional<TExchangeInfo> Interrupted;     // a running exchange this byte broke off
    std::optional<TOutcome> Outcome;              // the exchange ends once Segments are sent
    std::optional<std::uint32_t> UnplugReplugMs;  // close the pty after Segments, replug after ms
};

class TScaleEngine {
public:
    TScaleState& State() { return Data; }
    const TScaleState& State() const { return Data; }
    TFaultPlan& Faults() { return Plan; }

    // Feeds one host byte. Never blocks, never fails; bad input shows in the reaction.
    TReaction OnHostByte(std::uint8_t byte, TParity parity);

    // True while an exchange waits for more host bytes.
    bool InExchange() const { return Phase != TPhase::Idle; }

    // Drops a running exchange (host silent, pty gone); returns what was known of it, if any.
    std::optional<TExchangeInfo> Abandon();

private:
    enum class TPhase { Idle, Command, Header, WriteData };

    TReaction OnAddress(std::uint8_t byte, TReaction reaction);
    void OnCommand(std::uint8_t byte, TReaction& reaction);
    void OnHeader(std::uint8_t byte, TReaction& reaction);
    void OnWriteData(std::uint8_t byte, TReaction& reaction);
    void BeginDataPhase(const TRecordLayout& layout, TReaction& reaction);
    void Finish(TReaction& reaction, TResult result);
    void ApplyFaults(TReaction& reaction);

    TScaleState Data;
    TFaultPlan Plan;
    TPhase Phase = TPhase::Idle;
    TExchangeInfo Info;
    TBytes Received;  // header or write record bytes so far
    std::optional<TRecordLayout> Record;
    std::vector<TFault> Active;  // faults hitting the running exchange
};

}  // namespace NVirtualScale
