/*
 * Plays the scale's half of an exchange as a state machine: its own number with mark parity wakes
 * it, then come a command byte, for some commands a three-byte header, and for writes the record
 * itself. Each step adds what is to be sent to a TReaction. Finish sets the phase to Idle as soon
 * as the answer is decided, before the caller has sent anything. Faults are fetched once per
 * exchange and applied last, to the segments already built, so they can replace an outcome that
 * was Ok.
 */
#include "ScaleEngine.h"

namespace NVirtualScale {

const char* ResultName(TResult result) {
    switch (result) {
    case TResult::Ok: return "ok";
    case TResult::UnknownCommand: return "unknown-command";
    case TResult::UnknownRecord: return "unknown-record";
    case TResult::Fault: return "fault";
    case TResult::Unplugged: return "unplugged";
    case TResult::Timeout: return "timeout";
    case TResult::Interrupted: return "interrupted";
    }
    return "?";  // unreachable: every result returns above
}

TReaction TScaleEngine::OnHostByte(std::uint8_t byte, TParity parity) {
    TReaction reaction;
    if (parity == TParity::Mark) {
        // Mark parity is the address bit: it always opens a new exchange, as on a multidrop line.
        if (Phase != TPhase::Idle) {
            // Copied before OnAddress runs, which clears Info when the byte names this scale.
            reaction.Interrupted = Info;
            reaction.ParityViolation = true;  // the running exchange expected space
            Phase = TPhase::Idle;
        }
        return OnAddress(byte, std::move(reaction));
    }
    if (Phase == TPhase::Idle) {
        // Without the address bit an idle scale does not wake up.
        reaction.Stray = true;
        reaction.ParityViolation = true;
        return reaction;
    }
    reaction.InExchangeByte = true;
    // Wrong parity is only reported; the byte is still handled as part of the exchange.
    reaction.ParityViolation = parity != TParity::Space;
    switch (Phase) {
    case TPhase::Command: OnCommand(byte, reaction); break;
    case TPhase::Header: OnHeader(byte, reaction); break;
    case TPhase::WriteData: OnWriteData(byte, reaction); break;
    case TPhase::Idle: break;  // unreachable: handled above
    }
    // Does nothing when the handler queued no segment, as after the first two header bytes.
    ApplyFaults(reaction);
    return reaction;
}

std::optional<TExchangeInfo> TScaleEngine::Abandon() {
    if (Phase == TPhase::Idle) return std::nullopt;
    Phase = TPhase::Idle;
    return Info;
}

// The phase is Idle on entry, so after another scale's address this one treats the following space
// bytes as stray.
TReaction TScaleEngine::OnAddress(std::uint8_t byte, TReaction reaction) {
    reaction.IsAddress = true;
    if (byte != Data.ScaleNumber) return reaction;  // another scale's exchange: stay silent
    reaction.StartsExchange = true;
    Info = TExchangeInfo{};
    Info.Scale = byte;
    Received.clear();
    Record.reset();
    // Fetched before ApplyFaults below, so a fault can already hit the address ack.
    Active = Plan.OnExchangeStart();
    Phase = TPhase::Command;
    reaction.Segments.push_back({TStep::AddressAck, {AckAddress}});
    ApplyFaults(reaction);
    return reaction;
}

void TScaleEngine::OnCommand(std::uint8_t byte, TReaction& reaction) {
    Info.Command = byte;
    reaction.Command = byte;
    if (!IsKnownCommand(byte)) {
        Finish(reaction, TResult::UnknownCommand);  // silence: the host times out
        return;
    }
    reaction.Segments.push_back({TStep::CommandAck, {AckCommand}});
    if (HasGoodsHeader(byte)) {
        Phase = TPhase::Header;
        return;
    }
    // The result is used unchecked: the tables must have a record with sub 0 for a known command
    // without a goods header.
    BeginDataPhase(*FindRecord(byte, 0), reaction);
}

void TScaleEngine::OnHeader(std::uint8_t byte, TReaction& reaction) {
    Received.push_back(byte);
    if (Received.size() < 3) return;
    // Low byte first: 0x2C then 0x01 gives 44 + 256 = goods 300.
    Info.Goods = Received[0] | (Received[1] << 8);
    Info.Sub = Received[2];
    const auto layout = FindRecord(static_cast<std::uint8_t>(Info.Command), Received[2]);
    if (!layout) {
        Finish(reaction, TResult::UnknownRecord);
        return;
    }
    reaction.Segments.push_back({TStep::HeaderAck, {AckCommand}});
    BeginDataPhase(*layout, reaction);
}

void TScaleEngine::BeginDataPhase(const TRecordLayout& layout, TReaction& reaction) {
    // Received is shared with the header; left in place, its three bytes would count towards the
    // length of a write record.
    Received.clear();
    if (layout.Direction == TDirection::Write) {
        Record = layout;
        Phase = TPhase::WriteData;
        return;
    }
    const std::uint16_t goods = Info.Goods < 0 ? 0 : static_cast<std::uint16_t>(Info.Goods);
    // The record is copied into the segment now, so a change of state while it is being sent does
    // not alter it.
    reaction.Segments.push_back({TStep::Data, Data.ReadRecord(layout.Kind, goods, Info.Sub)});
    reaction.Segments.push_back({TStep::End, {EndExchange}});
    Finish(reaction, TResult::Ok);
}

void TScaleEngine::OnWriteData(std::uint8_t byte, TReaction& reaction) {
    Received.push_back(byte);
    // Nothing is stored until the record is complete, so a write broken off midway leaves the
    // state untouched.
    if (Received.size() < Record->Length) return;
    // Stored before the end byte goes out: a lost end byte does not undo the write.
    const std::uint16_t goods = Info.Goods < 0 ? 0 : static_cast<std::uint16_t>(Info.Goods);
    Data.WriteRecord(Record->Kind, goods, Info.Sub, Received, true);
    reaction.Segments.push_back({TStep::End, {EndExchange}});
    Finish(reaction, TResult::Ok);
}

// May run twice for one reaction: the handler sets Ok, then a fault overwrites it, and the last
// result stands.
void TScaleEngine::Finish(TReaction& reaction, TResult result) {
    Phase = TPhase::Idle;
    reaction.Outcome = TOutcome{Info, result};
}

// Faults on the same step add up in the order of Active until one of them ends the exchange.
void TScaleEngine::ApplyFaults(TReaction& reaction) {
    auto& segments = reaction.Segments;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        bool paused = false;
        for (const TFault& fault : Active) {
            if (fault.Step != segments[i].Step) continue;
            switch (fault.Action) {
            case TFaultAction::Delay: segments[i].DelayMs += fault.Value; break;
            // Repeats the first byte at the end, so a one-byte ack goes out twice.
            case TFaultAction::Double: segments[i].Bytes.push_back(segments[i].Bytes.front()); break;
            case TFaultAction::Pause:
                // The rest of the record as a segment of its own, after the pause; no other
                // fault applies to it.
                if (paused || segments[i].Bytes.size() <= fault.Value) break;
                // With 10 bytes and Value 4, segment i keeps the first 4 and the new one carries
                // the other 6 after PauseMs. The tail must be copied before the resize below cuts
                // it off.
                segments.insert(segments.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                TSegment{TStep::Data, TBytes(segments[i].Bytes.begin() + fault.Value, segments[i].Bytes.end()),
                                         fault.PauseMs, segments[i].Burst});
                segments[i].Bytes.resize(fault.Value);
                paused = true;
                break;
            case TFaultAction::Burst: segments[i].Burst = true; break;
            case TFaultAction::Silence:
                // Earlier segments still go out: for command ack, data, end with a fault on data,
                // i is 1 and only the ack stays. Segment i is gone, so the loop must not go on.
                segments.resize(i);
                Finish(reaction, TResult::Fault);
                return;
            case TFaultAction::Unplug:
                segments.resize(i);
                reaction.UnplugReplugMs = fault.ReplugMs;
                Finish(reaction, TResult::Unplugged);
                return;
            case TFaultAction::Wrong:
                segments[i].Bytes.assign(1, static_cast<std::uint8_t>(fault.Value));
                segments.resize(i + 1);
                Finish(reaction, TResult::Fault);
                return;
            case TFaultAction::Cut:
                // A record no longer than Value goes out whole, but the segments after it are
                // still dropped.
                if (segments[i].Bytes.size() > fault.Value) segments[i].Bytes.resize(fault.Value);
                segments.resize(i + 1);
                Finish(reaction, TResult::Fault);
                return;
            }
        }
        // Steps over the inserted tail, which would otherwise match the same faults again.
        if (paused) ++i;
    }
}

}  // namespace NVirtualScale
