/*
 * Runs one exchange with the scale as a state machine that does no I/O itself: each event goes in
 * with its time, and the returned action tells the caller what to send, copy or purge and whether
 * the exchange is over. Start leaves Idle, Receive carries the handshake and the data phase
 * forward, and Quiet ends an exchange that has waited too long. Success and failure both lead back
 * to Idle, where End keeps the account of what happened until the next Start. LastActivity is the
 * shared clock that the silence checks measure from.
 */
#include "ExchangeMachine.h"

// A call during a running exchange changes nothing. Otherwise End is reset here, so the last
// exchange's diagnostics must be read before the next start.
TExchangeAction TExchangeMachine::Start(const TExchangeRequest& request, uint32_t now) {
    TExchangeAction action;
    if (CurrentState != TExchangeState::Idle) return action;
    Request = request;
    RemainingBytes = 0;
    LastActivity = now;
    End = TExchangeEnd();
    End.Request = request;
    Vanished = WriteLost = FirstByteIsAck = false;
    CurrentState = TExchangeState::AwaitAddressAck;
    action.Send[0] = request.ScaleNumber;
    action.SendCount = 1;
    return action;
}

// Restarts the silence clock once bytes have gone out; without it, the time spent sending a long
// record would count as the scale's silence.
void TExchangeMachine::Sent(uint32_t now) {
    if (CurrentState != TExchangeState::Idle) LastActivity = now;
}

uint32_t TExchangeMachine::BytesWanted(uint32_t available) const {
    switch (CurrentState) {
    case TExchangeState::Idle: return 0;
    case TExchangeState::ReceivingData: {
        if (!Request.HasData) return available;  // drained and dropped
        // With 3 bytes due, 5 available gives 4 (the record's rest and the end byte), while 2
        // available gives 2.
        const uint32_t due = uint32_t(RemainingBytes);
        // The end byte may ride with the last data bytes; take it in the same event.
        return available > due ? due + 1 : available;
    }
    case TExchangeState::AwaitAddressAck:
    case TExchangeState::AwaitCommandAck:
    case TExchangeState::AwaitHeaderAck:
    case TExchangeState::AwaitEnd:
        // One byte per receive event: what came with it waits for the next event.
        return available > 0 ? 1 : 0;
    }
    return 0;  // unreachable: every state is handled above
}

TExchangeAction TExchangeMachine::Receive(const uint8_t* bytes, uint32_t count, uint32_t arrivedBy,
                                          uint32_t lastAt) {
    if (CurrentState == TExchangeState::Idle) return TExchangeAction();
    // Came after the limit: the silence before it was too long, whatever the byte is.
    if (count > 0 && arrivedBy - LastActivity > SilenceLimit) return Abort(SilenceCause(), arrivedBy);
    switch (CurrentState) {
    case TExchangeState::Idle: return TExchangeAction();
    case TExchangeState::ReceivingData: {
        // An empty read is no failure in this phase, unlike in the handshake states, but it leaves
        // the clock alone, so the silence keeps growing.
        if (count > 0) LastActivity = lastAt;
        TExchangeAction action;
        // RemainingBytes never falls without a record buffer, so this phase lasts until a silence
        // aborts it. Received stays 0, and the cause is then not CutRecord.
        if (!Request.HasData) return action;
        const uint32_t due = uint32_t(RemainingBytes);
        const uint32_t taken = count < due ? count : due;
        // Tested only on the record's first bytes, while Received is still 0, and before the count
        // below is raised.
        if (End.Received == 0 && taken > 0) FirstByteIsAck = bytes[0] == ackCommand;
        action.CopyCount = taken;
        RemainingBytes -= int32_t(taken);
        End.Received = uint16_t(End.Received + taken);
        if (RemainingBytes > 0) return action;
        CurrentState = TExchangeState::AwaitEnd;
        if (count == taken) return action;
        // With 10 bytes due and 11 read, bytes[10] is judged as the end byte. HandshakeByte builds
        // a new action, so the copy count has to be set on it again or the record's last bytes
        // would be lost.
        TExchangeAction end = HandshakeByte(bytes[taken]);
        end.CopyCount = taken;
        return end;
    }
    case TExchangeState::AwaitAddressAck:
    case TExchangeState::AwaitCommandAck:
    case TExchangeState::AwaitHeaderAck:
    case TExchangeState::AwaitEnd:
        if (count == 0) return Abort(TExchangeCause::NoByte, lastAt);  // the event promised a byte
        LastActivity = lastAt;
        return HandshakeByte(bytes[0]);
    }
    return TExchangeAction();  // unreachable: every state is handled above
}

// Safe to call early: nothing happens until the whole limit has passed since the last activity.
TExchangeAction TExchangeMachine::Quiet(uint32_t now) {
    if (CurrentState == TExchangeState::Idle || WaitLimit(now) > 0) return TExchangeAction();
    return Abort(SilenceCause(), now);
}

// Turns an exchange already reported as complete into a failure. Since this changes the cause, a
// second late byte has no further effect.
TExchangeAction TExchangeMachine::ByteAfterEnd(uint8_t came) {
    if (CurrentState != TExchangeState::Idle || End.Cause != TExchangeCause::Complete) return TExchangeAction();
    End.Cause = TExchangeCause::ByteAfterEnd;
    End.Expected = 0;  // nothing was due
    End.Came = came;
    FirstByteIsAck = false;
    TExchangeAction action;
    action.Purge = true;
    action.Outcome = TExchangeOutcome::Failure;
    return action;
}

// What a silence ends the exchange as: what the thread saw beside it comes first.
TExchangeCause TExchangeMachine::SilenceCause() const {
    if (Vanished) return TExchangeCause::DeviceVanished;
    if (WriteLost) return TExchangeCause::WriteFailed;
    if (CurrentState == TExchangeState::ReceivingData && End.Received > 0) return TExchangeCause::CutRecord;
    return TExchangeCause::Silence;
}

// Only noted here: the exchange goes on, and the note becomes the cause if a silence ends it. A
// vanished device replaces an earlier write failure's error code, in keeping with the order in
// SilenceCause.
void TExchangeMachine::NoteDeviceVanished(uint32_t systemError) {
    if (CurrentState == TExchangeState::Idle || Vanished) return;
    Vanished = true;
    End.SystemError = systemError;
}

void TExchangeMachine::NoteWriteFailed(uint32_t systemError) {
    if (CurrentState == TExchangeState::Idle || WriteLost || Vanished) return;
    WriteLost = true;
    End.SystemError = systemError;
}

uint8_t TExchangeMachine::ExpectedByte() const {
    switch (CurrentState) {
    case TExchangeState::AwaitAddressAck: return ackAddress;
    case TExchangeState::AwaitCommandAck:
    case TExchangeState::AwaitHeaderAck: return ackCommand;
    case TExchangeState::AwaitEnd: return endExchange;
    case TExchangeState::Idle:
    case TExchangeState::ReceivingData: return 0;  // no single byte is due
    }
    return 0;  // unreachable: every state is handled above
}

uint32_t TExchangeMachine::WaitLimit(uint32_t now) const {
    if (CurrentState == TExchangeState::Idle) return NoLimit;
    // Unsigned subtraction stays right when the counter wraps: from 0xFFFFFFF0 to 0x10 is 32.
    const uint32_t elapsed = now - LastActivity;
    return elapsed >= SilenceLimit ? 0 : SilenceLimit - elapsed;
}

TExchangeAction TExchangeMachine::HandshakeByte(uint8_t byte) {
    TExchangeAction action;
    switch (CurrentState) {
    case TExchangeState::AwaitAddressAck:
        if (byte != ackAddress) return Abort(TExchangeCause::WrongByte, LastActivity, byte);
        CurrentState = TExchangeState::AwaitCommandAck;
        // The only step that asks for space parity; it goes out in the same action as the command
        // byte.
        action.SpaceParity = true;
        action.Send[0] = Request.Command;
        action.SendCount = 1;
        return action;
    case TExchangeState::AwaitCommandAck:
        if (byte != ackCommand) return Abort(TExchangeCause::WrongByte, LastActivity, byte);
        if (!CommandHasHeader(Request.Command)) return BeginDataPhase();
        CurrentState = TExchangeState::AwaitHeaderAck;
        // Low byte first: goods number 999 (0x03E7) is sent as 0xE7, 0x03, then the sub-record
        // code.
        action.Send[0] = uint8_t(Request.GoodsNumber & 0xFF);
        action.Send[1] = uint8_t(Request.GoodsNumber >> 8);
        action.Send[2] = Request.SubCode;
        action.SendCount = 3;
        return action;
    case TExchangeState::AwaitHeaderAck:
        if (byte != ackCommand) return Abort(TExchangeCause::WrongByte, LastActivity, byte);
        return BeginDataPhase();
    case TExchangeState::AwaitEnd:
        if (byte != endExchange) return Abort(TExchangeCause::WrongByte, LastActivity, byte);
        End.Step = CurrentState;
        End.Cause = TExchangeCause::Complete;
        CurrentState = TExchangeState::Idle;
        action.Outcome = TExchangeOutcome::Complete;
        return action;
    case TExchangeState::Idle:
    case TExchangeState::ReceivingData: return action;  // no handshake byte is due here: the byte is dropped
    }
    return action;  // unreachable: every state is handled above
}

TExchangeAction TExchangeMachine::BeginDataPhase() {
    TExchangeAction action;
    const TCommandRow* row = FindCommand(Request.Command, Request.SubCode);
    if (!row) {
        // A pair without a table row has no data phase: the end byte is due next.
        RemainingBytes = 0;
        CurrentState = TExchangeState::AwaitEnd;
        return action;
    }
    End.Length = row->Length;
    if (row->Direction == TDirection::Write) {
        if (!Request.HasData) return Abort(TExchangeCause::NoRecord, LastActivity);  // nothing to send from
        // Only the length is given; the caller supplies the record's bytes. The end byte is
        // awaited from this moment on.
        action.SendRecord = row->Length;
        RemainingBytes = 0;
        CurrentState = TExchangeState::AwaitEnd;
        return action;
    }
    RemainingBytes = row->Length;
    CurrentState = TExchangeState::ReceivingData;
    return action;
}

TExchangeAction TExchangeMachine::Abort(TExchangeCause cause, uint32_t now, uint8_t came) {
    TExchangeAction action;
    End.Cause = cause;
    // Step and ExpectedByte both read CurrentState, so they must be taken before it becomes Idle
    // below.
    End.Step = CurrentState;
    End.Expected = ExpectedByte();
    End.Came = came;
    if (cause == TExchangeCause::Silence || cause == TExchangeCause::CutRecord ||
        cause == TExchangeCause::DeviceVanished || cause == TExchangeCause::WriteFailed)
        End.SilenceMs = now - LastActivity;
    CurrentState = TExchangeState::Idle;
    RemainingBytes = 0;
    action.Purge = true;
    action.Outcome = TExchangeOutcome::Failure;
    return action;
}
