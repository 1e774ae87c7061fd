/*
 * Builds the bytes a client sends to a serial server and decodes the server's answers one byte at
 * a time. The setting encoders all end in AppendComPort, which frames a value and leaves the
 * escaping to AppendTelnetData. On the way in, Feed moves a state machine and hands a finished
 * negotiation to Negotiate and a finished subnegotiation to EndSubnegotiation. The state lives in
 * the decoder between bytes, so one decoder must see a connection's whole stream in order.
 */
#include "Rfc2217.h"

TRfcBytes& AppendRfc2217Opening(TRfcBytes& out) {
    // These requests must match the Asked states a new decoder starts with: Negotiate takes a
    // server's agreement to an Asked option as the answer to this opening and sends nothing back.
    const uint8_t opening[] = {telnetIac, telnetWill, optBinary,          telnetIac, telnetDo, optBinary,
                               telnetIac, telnetWill, optSuppressGoAhead, telnetIac, telnetDo, optSuppressGoAhead,
                               telnetIac, telnetWill, optComPort};
    out.insert(out.end(), opening, opening + sizeof opening);
    return out;
}

TRfcBytes& AppendTelnetData(TRfcBytes& out, const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        out.push_back(bytes[i]);
        // A single 0xFF would be read as the start of a command, so 41 FF goes out as 41 FF FF.
        if (bytes[i] == telnetIac) out.push_back(telnetIac);
    }
    return out;
}

TRfcBytes& AppendComPort(TRfcBytes& out, TComPortCommand command, const uint8_t* value, size_t count) {
    const uint8_t head[] = {telnetIac, telnetSb, optComPort, uint8_t(command)};
    out.insert(out.end(), head, head + sizeof head);
    // Only the value needs escaping: the command codes are all far below 0xFF, and the IACs of the
    // frame itself must stay single.
    AppendTelnetData(out, value, count);
    out.push_back(telnetIac);
    out.push_back(telnetSe);
    return out;
}

namespace {

TRfcBytes& AppendOneByte(TRfcBytes& out, TComPortCommand command, uint8_t value) {
    return AppendComPort(out, command, &value, 1);
}

}  // namespace

TRfcBytes& AppendSetBaudRate(TRfcBytes& out, uint32_t baud) {
    // Most significant byte first, whatever the machine's own order: 9600 is 0x2580 and goes out
    // as 00 00 25 80.
    const uint8_t value[] = {uint8_t(baud >> 24), uint8_t(baud >> 16), uint8_t(baud >> 8), uint8_t(baud)};
    return AppendComPort(out, TComPortCommand::SetBaudRate, value, sizeof value);
}

TRfcBytes& AppendSetDataSize(TRfcBytes& out, uint8_t bits) {
    return AppendOneByte(out, TComPortCommand::SetDataSize, bits);
}

TRfcBytes& AppendSetParity(TRfcBytes& out, TRfcParity parity) {
    return AppendOneByte(out, TComPortCommand::SetParity, uint8_t(parity));
}

TRfcBytes& AppendSetStopSize(TRfcBytes& out, TRfcStopSize stop) {
    return AppendOneByte(out, TComPortCommand::SetStopSize, uint8_t(stop));
}

TRfcBytes& AppendSetControl(TRfcBytes& out, TRfcControl control) {
    return AppendOneByte(out, TComPortCommand::SetControl, uint8_t(control));
}

TRfcBytes& AppendPurgeData(TRfcBytes& out, TRfcPurge purge) {
    return AppendOneByte(out, TComPortCommand::PurgeData, uint8_t(purge));
}

TRfcBytes& AppendSetLineStateMask(TRfcBytes& out, uint8_t mask) {
    return AppendOneByte(out, TComPortCommand::SetLineStateMask, mask);
}

TRfcBytes& AppendSetModemStateMask(TRfcBytes& out, uint8_t mask) {
    return AppendOneByte(out, TComPortCommand::SetModemStateMask, mask);
}

TRfcBytes Rfc2217Opening() {
    TRfcBytes out;
    return AppendRfc2217Opening(out);
}

TRfcBytes EncodeTelnetData(const uint8_t* bytes, size_t count) {
    TRfcBytes out;
    return AppendTelnetData(out, bytes, count);
}

TRfcBytes EncodeComPort(TComPortCommand command, const uint8_t* value, size_t count) {
    TRfcBytes out;
    return AppendComPort(out, command, value, count);
}

TRfc2217Decoder::TRfc2217Decoder() = default;

TRfc2217Step TRfc2217Decoder::Feed(uint8_t byte) {
    TRfc2217Step step;
    switch (Current) {
    case TRfc2217State::Data:
        if (byte == telnetIac) {
            Current = TRfc2217State::Command;
            return step;
        }
        step.Kind = TRfc2217Kind::Data;
        step.Byte = byte;
        return step;
    case TRfc2217State::Command: return AfterIac(byte);
    case TRfc2217State::Option:
        // The option is a single byte, so the command ends here whatever Negotiate makes of it.
        Current = TRfc2217State::Data;
        return Negotiate(byte);
    case TRfc2217State::SubOption:
        SubOptionCode = byte;
        // Starting the count afresh is what discards the bytes of an earlier subnegotiation; Sub
        // itself is not cleared.
        SubCount = 0;
        Current = TRfc2217State::SubData;
        return step;
    case TRfc2217State::SubData:
    case TRfc2217State::SubIac:
        // Both states share this code: an IAC here is held back until the next byte tells whether
        // it ends the subnegotiation, stands for a 0xFF value byte or begins another command.
        if (Current == TRfc2217State::SubData && byte == telnetIac) {
            Current = TRfc2217State::SubIac;
            return step;
        }
        if (Current == TRfc2217State::SubIac && byte == telnetSe) {
            Current = TRfc2217State::Data;
            return EndSubnegotiation();
        }
        if (Current == TRfc2217State::SubIac && byte != telnetIac) {
            // IAC and a command inside a subnegotiation: its IAC SE was lost. Drop it and take
            // the command as it stands.
            step = AfterIac(byte);
            // Set after AfterIac, which has already chosen the next state: a WILL here reports
            // Malformed, yet its option byte is still awaited and negotiated.
            step.Kind = TRfc2217Kind::Malformed;
            return step;
        }
        // Tested before the store, so Sub cannot be overrun: 64 bytes fit, and a 65th drops the
        // subnegotiation.
        if (SubCount == SubLimit) {
            Current = TRfc2217State::Data;
            step.Kind = TRfc2217Kind::Malformed;
            return step;
        }
        // An ordinary byte and the second IAC of a doubled pair both arrive here, so FF FF is
        // stored as one 0xFF.
        Sub[SubCount++] = byte;
        Current = TRfc2217State::SubData;
        return step;
    }
    return step;  // unreachable: every state is handled above
}

TRfc2217Step TRfc2217Decoder::AfterIac(uint8_t byte) {
    TRfc2217Step step;
    switch (byte) {
    case telnetIac:
        Current = TRfc2217State::Data;
        step.Kind = TRfc2217Kind::Data;
        step.Byte = telnetIac;
        return step;
    case telnetWill:
    case telnetWont:
    case telnetDo:
    case telnetDont:
        // Kept for Negotiate, since the verb and its option come in separate Feed calls.
        PendingVerb = byte;
        Current = TRfc2217State::Option;
        return step;
    case telnetSb:
        Current = TRfc2217State::SubOption;
        return step;
    default:
        // NOP, data mark, break, go-ahead and the other commands carry nothing for a serial
        // line; a byte below SE is no command at all.
        Current = TRfc2217State::Data;
        if (byte < telnetSe) step.Kind = TRfc2217Kind::Malformed;
        return step;
    }
}

// The options the client knows, on either side: binary, suppress go-ahead, COM-port (the
// last only on the client's side: the server is the access server).
int TRfc2217Decoder::OptionIndex(uint8_t option, bool ours) {
    switch (option) {
    case optBinary: return 0;
    case optSuppressGoAhead: return 1;
    // TheirStates has only two entries, so index 2 must not be given out for the server's side.
    case optComPort: return ours ? 2 : -1;
    default: return -1;
    }
}

TOptionState TRfc2217Decoder::Ours(uint8_t option) const {
    const int index = OptionIndex(option, true);
    return index < 0 ? TOptionState::Off : OurStates[index];
}

TOptionState TRfc2217Decoder::Theirs(uint8_t option) const {
    const int index = OptionIndex(option, false);
    return index < 0 ? TOptionState::Off : TheirStates[index];
}

bool TRfc2217Decoder::Ready() const {
    return Ours(optComPort) == TOptionState::On && Ours(optBinary) == TOptionState::On &&
           Theirs(optBinary) == TOptionState::On;
}

// Answers only what changes an option's state (RFC 854): a confirmation of a state already
// reached, or of one the client asked for, gets no answer, so two sides never loop.
TRfc2217Step TRfc2217Decoder::Negotiate(uint8_t option) {
    TRfc2217Step step;
    step.Kind = TRfc2217Kind::Option;
    step.Verb = PendingVerb;
    step.Option = option;
    const bool enable = PendingVerb == telnetDo || PendingVerb == telnetWill;
    // DO and DONT speak of the client's side of an option, WILL and WONT of the server's; this
    // picks the state array and the pair of verbs for the answer.
    const bool aboutUs = PendingVerb == telnetDo || PendingVerb == telnetDont;
    const int index = OptionIndex(option, aboutUs);
    TOptionState* slot = index < 0 ? nullptr : aboutUs ? &OurStates[index] : &TheirStates[index];
    uint8_t answer = 0;
    if (!slot) {
        if (enable) answer = aboutUs ? telnetWont : telnetDont;  // an option the client does not know
    } else if (enable) {
        // Asked turns On in silence, because the opening was the request. Only an option that
        // stood Off needs the client's consent: DO BINARY after an earlier DONT is answered with
        // WILL.
        if (*slot == TOptionState::Off) answer = aboutUs ? telnetWill : telnetDo;
        *slot = TOptionState::On;
    } else {
        // A refusal of something merely Asked settles the client's own request and gets no answer;
        // switching off what was On is confirmed.
        if (*slot == TOptionState::On) answer = aboutUs ? telnetWont : telnetDont;
        // Must be tested before the slot is overwritten below. Suppress go-ahead is left out
        // because Ready does not depend on it. Nothing clears the flag again.
        if (*slot != TOptionState::Off && option != optSuppressGoAhead) RefusedOption = true;
        *slot = TOptionState::Off;
    }
    if (answer) {
        step.Reply[0] = telnetIac;
        step.Reply[1] = answer;
        step.Reply[2] = option;
        step.ReplyCount = 3;
    }
    return step;
}

TRfc2217Step TRfc2217Decoder::EndSubnegotiation() {
    TRfc2217Step step;
    // Malformed stands until a command is recognised, so the early returns below report it.
    step.Kind = TRfc2217Kind::Malformed;
    // Only Off is turned away: an answer that comes while the option is still Asked is accepted,
    // so settings can be acknowledged before the server's DO.
    if (SubOptionCode != optComPort || Ours(optComPort) == TOptionState::Off || SubCount == 0) return step;
    const uint8_t code = Sub[0];
    // Accepts 100 to 112, the client's codes 0 to 12 plus the offset, which keeps the cast below
    // within the enum: 101 becomes SetBaudRate.
    if (code < comPortServerOffset || code > comPortServerOffset + uint8_t(TComPortCommand::PurgeData)) return step;
    step.Command = TComPortCommand(code - comPortServerOffset);
    step.ValueCount = uint8_t(SubCount - 1);
    // Starts at 1 to skip the command byte. The value 00 00 25 80 gives 9600, and a single byte
    // gives itself. Bytes past the fourth are left out of Value but still counted in ValueCount
    // and readable through ValueBytes.
    for (size_t i = 1; i < SubCount && i <= 4; ++i) step.Value = (step.Value << 8) | Sub[i];
    switch (step.Command) {
    case TComPortCommand::Signature: step.Kind = TRfc2217Kind::Signature; return step;
    case TComPortCommand::NotifyLineState:
    case TComPortCommand::NotifyModemState:
    case TComPortCommand::FlowControlSuspend:
    case TComPortCommand::FlowControlResume: step.Kind = TRfc2217Kind::Notification; return step;
    case TComPortCommand::SetBaudRate:
    case TComPortCommand::SetDataSize:
    case TComPortCommand::SetParity:
    case TComPortCommand::SetStopSize:
    case TComPortCommand::SetControl:
    case TComPortCommand::SetLineStateMask:
    case TComPortCommand::SetModemStateMask:
    case TComPortCommand::PurgeData: step.Kind = TRfc2217Kind::Ack; return step;
    }
    return step;  // unreachable: every command is handled above
}

// A chunk may end in the middle of a command: the rest is picked up when the next chunk is fed to
// the same decoder. An event keeps its own Value and ValueCount, but ValueBytes shows only the
// decoder's latest buffer, so the text of an earlier signature may be overwritten by the time this
// returns.
TRfc2217Chunk DecodeRfc2217Chunk(TRfc2217Decoder& decoder, const uint8_t* bytes, size_t count) {
    TRfc2217Chunk chunk;
    for (size_t i = 0; i < count; ++i) {
        const TRfc2217Step step = decoder.Feed(bytes[i]);
        // ReplyCount is 0 for a step without an answer, so nothing is added then; the answers stay
        // in the order of the requests.
        chunk.Replies.insert(chunk.Replies.end(), step.Reply, step.Reply + step.ReplyCount);
        if (step.Kind == TRfc2217Kind::Data)
            chunk.Data.push_back(step.Byte);
        else if (step.Kind != TRfc2217Kind::None)
            chunk.Events.push_back(step);
    }
    return chunk;
}
