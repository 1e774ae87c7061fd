#include "Rfc2217Line.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "NinthBit.h"
#include "Rfc2217.h"
#include "Rfc2217Address.h"
#include "Rfc2217LineErrors.h"
#include "TcpConnection.h"

namespace {

constexpr uint32_t lineBaud = 9600;
constexpr size_t receiveChunk = 1024;
// Bytes the line keeps for reading; a server that floods beyond it loses the oldest and the
// next query reports a full queue, as a COM port's driver would.
constexpr size_t inboxLimit = 65536;
// Acknowledgements nobody waits for (a DTR or RTS request that a server does acknowledge).
constexpr size_t unclaimedAckLimit = 16;
// How many recent round trips the drain before a parity switch takes the largest of.
constexpr size_t roundTripsKept = 4;

TRfcParity RfcParityOf(TSerialParity parity) {
    switch (parity) {
    case TSerialParity::None: return TRfcParity::None;
    case TSerialParity::Odd: return TRfcParity::Odd;
    case TSerialParity::Even: return TRfcParity::Even;
    case TSerialParity::Mark: return TRfcParity::Mark;
    case TSerialParity::Space: return TRfcParity::Space;
    }
    return TRfcParity::None;  // unreachable: every parity is handled above
}

struct TExpectedAck {
    TComPortCommand Command;
    uint32_t Value;
};

class TRfc2217Line final : public ISerialLine {
public:
    TRfc2217Line(TTcpConnection connection, const TRfc2217Options& options)
        : Connection(std::move(connection)), Options(options) {}

    TLineResult Negotiate();

    TLineResult SetLineState() override;
    TLineResult SetParity(TSerialParity parity) override;
    TLineResult Write(const uint8_t* bytes, uint32_t count) override;
    TLineResult Read(uint8_t* buffer, uint32_t wanted, uint32_t sliceMs, uint32_t gapMs, uint32_t& got) override;
    TLineResult Query(uint32_t& queued, uint32_t& lineErrors) override;
    TLineResult Purge(bool input, bool output) override;
    void Close() override { Kill(TLineResult::Failure(rfcServerClosed)); }

private:
    TLineResult Dead() const { return TLineResult::Failure(DeadError); }
    TLineResult Kill(TLineResult why);
    TLineResult SendWire(const TRfcBytes& bytes, uint32_t timeoutMs);
    TLineResult Pump(uint64_t timeoutUs, size_t* received = nullptr);
    TLineResult PumpWaiting();
    void Take(const TRfc2217Step& step);
    TLineResult WaitAck(const TExpectedAck& expected, uint64_t sentUs);
    TLineResult WaitUntil(uint64_t whenUs);
    uint64_t RoundTripUs() const;
    uint32_t TakeInbox(uint8_t* buffer, uint32_t count);

    TTcpConnection Connection;
    TRfc2217Options Options;
    TRfc2217Decoder Codec;
    uint32_t DeadError = 0;  // the first failure that killed the line; 0 while it lives
    std::deque<uint8_t> Inbox;
    uint64_t LastDataUs = 0;  // when the last data bytes came
    uint32_t LineErrors = 0;  // since the last query
    std::vector<TRfc2217Step> Acks;  // acknowledgements not claimed yet, oldest first
    uint64_t RoundTrips[roundTripsKept] = {};
    size_t RoundTripNext = 0;
    bool ParityKnown = false;
    TSerialParity Parity = TSerialParity::None;
    // When the bytes written so far have left the server's UART, as far as the line can tell.
    uint64_t WireFreeUs = 0;
};

TLineResult TRfc2217Line::Kill(TLineResult why) {
    if (DeadError == 0) DeadError = why.SystemError;
    Connection.Close();
    Inbox.clear();
    Acks.clear();
    return Dead();
}

TLineResult TRfc2217Line::SendWire(const TRfcBytes& bytes, uint32_t timeoutMs) {
    const TLineResult sent = Connection.Send(bytes.data(), bytes.size(), timeoutMs);
    return sent ? sent : Kill(sent);
}

// One receive of what the server sent, up to `timeoutUs`, decoded a byte at a time in order
// (a purge's acknowledgement divides the data before it from the data after it); the server's
// negotiation is answered at once.
TLineResult TRfc2217Line::Pump(uint64_t timeoutUs, size_t* count) {
    uint8_t chunk[receiveChunk];
    size_t got = 0;
    const TLineResult received = Connection.Receive(chunk, sizeof chunk, timeoutUs, got);
    if (count) *count = got;
    if (!received) return Kill(received);
    if (got == 0) return received;
    TRfcBytes replies;
    bool data = false;
    for (size_t i = 0; i < got; ++i) {
        const TRfc2217Step step = Codec.Feed(chunk[i]);
        replies.insert(replies.end(), step.Reply, step.Reply + step.ReplyCount);
        data = data || step.Kind == TRfc2217Kind::Data;
        Take(step);
    }
    if (data) {
        LastDataUs = MonotonicMicros();
        // The scale speaks only when it has heard the bytes before: its answer ends the drain.
        WireFreeUs = 0;
    }
    if (Inbox.size() > inboxLimit) {
        Inbox.erase(Inbox.begin(), Inbox.begin() + long(Inbox.size() - inboxLimit));
        LineErrors |= sleQueueFull;
    }
    return replies.empty() ? received : SendWire(replies, Options.AckMs);
}

void TRfc2217Line::Take(const TRfc2217Step& step) {
    switch (step.Kind) {
    case TRfc2217Kind::Data: Inbox.push_back(step.Byte); return;
    case TRfc2217Kind::Ack:
        // Data before a purge's acknowledgement left the server before it purged: stale.
        if (step.Command == TComPortCommand::PurgeData && (step.Value & uint8_t(TRfcPurge::Received))) Inbox.clear();
        if (Acks.size() == unclaimedAckLimit) Acks.erase(Acks.begin());
        Acks.push_back(step);
        return;
    case TRfc2217Kind::Notification:
        if (step.Command == TComPortCommand::NotifyLineState && step.ValueCount >= 1)
            LineErrors |= LineErrorsOfLineState(Codec.ValueBytes()[0]);  // valid until the next Feed
        return;
    case TRfc2217Kind::None:
    case TRfc2217Kind::Option:
    case TRfc2217Kind::Signature:
    case TRfc2217Kind::Malformed: return;  // answered by the codec's reply, or nothing to keep
    }
}

// Until the acknowledgement of `expected.Command` comes (other acknowledgements stay queued),
// or AckMs have passed since `sentUs`. Its round trip is kept for the drain before a switch.
TLineResult TRfc2217Line::WaitAck(const TExpectedAck& expected, uint64_t sentUs) {
    const uint64_t deadline = sentUs + uint64_t(Options.AckMs) * 1000u;
    for (;;) {
        const auto ack = std::find_if(Acks.begin(), Acks.end(),
                                      [&](const TRfc2217Step& step) { return step.Command == expected.Command; });
        if (ack != Acks.end()) {
            const bool same = ack->Value == expected.Value;
            Acks.erase(ack);
            RoundTrips[RoundTripNext++ % roundTripsKept] = MonotonicMicros() - sentUs;
            return same ? TLineResult::Success() : TLineResult::Failure(rfcAckMismatch);
        }
        const uint64_t now = MonotonicMicros();
        if (now >= deadline) return TLineResult::Failure(rfcAckTimeout);
        const TLineResult pumped = Pump(deadline - now);
        if (!pumped) return pumped;
    }
}

// Everything the server has sent so far, without waiting (a closed connection shows only behind
// the bytes before it); a flooding server cannot hold the call beyond the inbox's limit.
TLineResult TRfc2217Line::PumpWaiting() {
    for (size_t round = 0; round <= inboxLimit / receiveChunk; ++round) {
        size_t got = 0;
        const TLineResult pumped = Pump(0, &got);
        if (!pumped || got == 0) return pumped;
    }
    return TLineResult::Success();
}

// Reads what comes until `whenUs` (the data is kept for the next read).
TLineResult TRfc2217Line::WaitUntil(uint64_t whenUs) {
    for (uint64_t now = MonotonicMicros(); now < whenUs; now = MonotonicMicros()) {
        const TLineResult pumped = Pump(whenUs - now);
        if (!pumped) return pumped;
    }
    return TLineResult::Success();
}

uint64_t TRfc2217Line::RoundTripUs() const { return *std::max_element(RoundTrips, RoundTrips + roundTripsKept); }

uint32_t TRfc2217Line::TakeInbox(uint8_t* buffer, uint32_t count) {
    const uint32_t taken = uint32_t(std::min<size_t>(count, Inbox.size()));
    std::copy(Inbox.begin(), Inbox.begin() + taken, buffer);
    Inbox.erase(Inbox.begin(), Inbox.begin() + taken);
    return taken;
}

TLineResult TRfc2217Line::Negotiate() {
    const uint64_t sent = MonotonicMicros();
    const TLineResult opened = SendWire(Rfc2217Opening(), Options.AckMs);
    if (!opened) return opened;
    const uint64_t deadline = sent + uint64_t(Options.NegotiateMs) * 1000u;
    while (!Codec.Ready()) {
        if (Codec.Refused()) return Kill(TLineResult::Failure(rfcNegotiationRefused));
        const uint64_t now = MonotonicMicros();
        if (now >= deadline) return Kill(TLineResult::Failure(rfcNegotiationTimeout));
        const TLineResult pumped = Pump(deadline - now);
        if (!pumped) return pumped;
    }
    return TLineResult::Success();
}

// The settings go in one write and are acknowledged one by one. DTR, RTS and the line-state
// mask follow unwaited: ser2net 4.3 never acknowledges the first two on a pty, nor the mask.
TLineResult TRfc2217Line::SetLineState() {
    if (DeadError) return Dead();
    TRfcBytes request;
    AppendSetBaudRate(request, lineBaud);
    AppendSetDataSize(request, 8);
    AppendSetStopSize(request, TRfcStopSize::One);
    AppendSetControl(request, TRfcControl::NoFlow);
    AppendSetParity(request, TRfcParity::None);
    const TExpectedAck expected[] = {
        {TComPortCommand::SetBaudRate, lineBaud},
        {TComPortCommand::SetDataSize, 8},
        {TComPortCommand::SetStopSize, uint32_t(TRfcStopSize::One)},
        {TComPortCommand::SetControl, uint32_t(TRfcControl::NoFlow)},
        {TComPortCommand::SetParity, uint32_t(TRfcParity::None)},
    };
    ParityKnown = false;
    const uint64_t sent = MonotonicMicros();
    TLineResult result = SendWire(request, Options.AckMs);
    for (const TExpectedAck& ack : expected)
        if (result) result = WaitAck(ack, sent);
    if (!result) return result;
    ParityKnown = true;
    Parity = TSerialParity::None;
    TRfcBytes unwaited;
    AppendSetControl(unwaited, TRfcControl::DtrOn);
    AppendSetControl(unwaited, TRfcControl::RtsOn);
    AppendSetLineStateMask(unwaited, rfcLineStateErrorMask);
    return SendWire(unwaited, Options.AckMs);
}

// The drain rule: SET-PARITY takes effect on the server's UART at once, so the bytes written
// before it must have left first: the largest recent round trip after each write, plus the
// line time of its bytes (WireFreeUs), unless the scale has answered since. Then the switch,
// acknowledged with the parity asked for.
TLineResult TRfc2217Line::SetParity(TSerialParity parity) {
    if (DeadError) return Dead();
    if (ParityKnown && Parity == parity) return TLineResult::Success();  // a pty refuses the parity it has
    TLineResult result = WaitUntil(WireFreeUs);
    if (!result) return result;
    for (auto it = Acks.begin(); it != Acks.end();)  // a late answer to an earlier switch
        it = it->Command == TComPortCommand::SetParity ? Acks.erase(it) : it + 1;
    TRfcBytes request;
    AppendSetParity(request, RfcParityOf(parity));
    const uint64_t sent = MonotonicMicros();
    result = SendWire(request, Options.AckMs);
    if (result) result = WaitAck({TComPortCommand::SetParity, uint32_t(RfcParityOf(parity))}, sent);
    ParityKnown = bool(result);
    Parity = parity;
    return result;
}

// A look at the socket first: a server that has closed the connection fails this write, not
// only a later one (a send into a closed connection succeeds once, into the socket's buffer).
TLineResult TRfc2217Line::Write(const uint8_t* bytes, uint32_t count) {
    if (DeadError) return Dead();
    if (count == 0) return TLineResult::Success();
    const TLineResult looked = PumpWaiting();
    if (!looked) return looked;
    const TLineResult sent = SendWire(EncodeTelnetData(bytes, count), 4 * count + 250);
    if (!sent) return sent;
    const uint64_t now = MonotonicMicros();
    WireFreeUs = std::max(WireFreeUs, now + RoundTripUs()) + uint64_t(count) * ByteTimeMicros(lineBaud);
    return sent;
}

// The gap counts from the last bytes' arrival, or from the call for bytes that were waiting.
TLineResult TRfc2217Line::Read(uint8_t* buffer, uint32_t wanted, uint32_t sliceMs, uint32_t gapMs, uint32_t& got) {
    got = 0;
    if (DeadError) return Dead();
    if (sliceMs == 0) {  // a look at what has come, without waiting
        const TLineResult looked = PumpWaiting();
        if (!looked) return looked;
    }
    const uint64_t begun = MonotonicMicros();
    const uint64_t sliceEnd = begun + uint64_t(sliceMs) * 1000u;
    for (;;) {
        got += TakeInbox(buffer + got, wanted - got);
        if (got == wanted) return TLineResult::Success();
        uint64_t end = sliceEnd;
        if (got > 0 && gapMs > 0) end = std::min(end, std::max(LastDataUs, begun) + uint64_t(gapMs) * 1000u);
        const uint64_t now = MonotonicMicros();
        if (now >= end) return TLineResult::Success();
        const TLineResult pumped = Pump(end - now);
        if (!pumped) return got > 0 ? TLineResult::Success() : pumped;  // the next call fails
    }
}

TLineResult TRfc2217Line::Query(uint32_t& queued, uint32_t& lineErrors) {
    queued = 0;
    lineErrors = 0;
    if (DeadError) return Dead();
    const TLineResult pumped = PumpWaiting();
    if (!pumped) return pumped;
    queued = uint32_t(Inbox.size());
    lineErrors = LineErrors;
    LineErrors = 0;
    return TLineResult::Success();
}

// PURGE-DATA, acknowledged; the data that came before the acknowledgement is dropped with it.
TLineResult TRfc2217Line::Purge(bool input, bool output) {
    if (DeadError) return Dead();
    if (!input && !output) return TLineResult::Success();
    const TRfcPurge purge = input && output ? TRfcPurge::Both : input ? TRfcPurge::Received : TRfcPurge::Transmit;
    if (input) Inbox.clear();
    TRfcBytes request;
    AppendPurgeData(request, purge);
    const uint64_t sent = MonotonicMicros();
    const TLineResult result = SendWire(request, Options.AckMs);
    return result ? WaitAck({TComPortCommand::PurgeData, uint32_t(purge)}, sent) : result;
}

}  // namespace

std::unique_ptr<ISerialLine> OpenRfc2217Line(const std::string& address, TLineResult& result,
                                             const TRfc2217Options& options) {
    TRfc2217Address parsed;
    if (!ParseRfc2217Address(address, parsed)) {
        result = TLineResult::Failure(rfcBadAddress);
        return nullptr;
    }
    TTcpConnection connection;
    result = TTcpConnection::Connect(parsed.Host, parsed.Port, options.ConnectMs, connection);
    if (!result) return nullptr;
    auto line = std::make_unique<TRfc2217Line>(std::move(connection), options);
    result = line->Negotiate();
    if (result) result = line->SetLineState();
    if (!result) return nullptr;
    return line;
}
