// The RFC 2217 client codec: every command it encodes, byte for byte; every kind of server byte
// it decodes, with the answers it gives; and the same result however the stream is split.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Rfc2217.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One command and the bytes it must become on the wire. Got is filled while the table is built, so
// each encoder has already run before the loop compares anything, and the label is there only to
// name the row that differs.
struct TEncodeCase {
    const char* Label;
    Bytes Got;
    Bytes Expected;
};

// Sends plain data through the encoder for the data stream, which doubles each 0xFF and leaves
// other bytes alone: 0x0D 0x00 stays as it is, with no line-end translation. The decoder tests
// below use it too, to build the data a server would send.
Bytes Data(const Bytes& bytes) { return EncodeTelnetData(bytes.data(), bytes.size()); }

// The Append functions add to a vector that the caller owns, so this gives each one a fresh, empty
// vector and returns what was added. Anything the function itself returns is dropped; the bytes
// are read from the vector.
template <class F>
Bytes Built(F append) {
    Bytes out;
    append(out);
    return out;
}

TEST(Rfc2217Encoder, EveryCommandHasItsExactBytes) {
    // A baud rate travels as four bytes, highest first: 9600 is 0x2580, so 00 00 25 80. A 0xFF
    // inside a value is doubled like one in data, so that it can't be taken for the start of the
    // closing FF F0: 0x00FF01FF becomes 00 FF FF 01 FF FF. In the Chained row the inner call runs
    // first, so parity comes before data size.
    const TEncodeCase cases[] = {
        {"Opening", Rfc2217Opening(),
         {0xFF, 0xFB, 0x00, 0xFF, 0xFD, 0x00, 0xFF, 0xFB, 0x03, 0xFF, 0xFD, 0x03, 0xFF, 0xFB, 0x2C}},
        {"Baud9600", Built([](Bytes& o) { AppendSetBaudRate(o, 9600); }),
         {0xFF, 0xFA, 0x2C, 0x01, 0x00, 0x00, 0x25, 0x80, 0xFF, 0xF0}},
        {"BaudQuery", Built([](Bytes& o) { AppendSetBaudRate(o, 0); }),
         {0xFF, 0xFA, 0x2C, 0x01, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xF0}},
        {"BaudWithIacBytes", Built([](Bytes& o) { AppendSetBaudRate(o, 0x00FF01FF); }),
         {0xFF, 0xFA, 0x2C, 0x01, 0x00, 0xFF, 0xFF, 0x01, 0xFF, 0xFF, 0xFF, 0xF0}},
        {"DataSize8", Built([](Bytes& o) { AppendSetDataSize(o, 8); }), {0xFF, 0xFA, 0x2C, 0x02, 0x08, 0xFF, 0xF0}},
        {"ParityNone", Built([](Bytes& o) { AppendSetParity(o, TRfcParity::None); }),
         {0xFF, 0xFA, 0x2C, 0x03, 0x01, 0xFF, 0xF0}},
        {"ParityOdd", Built([](Bytes& o) { AppendSetParity(o, TRfcParity::Odd); }),
         {0xFF, 0xFA, 0x2C, 0x03, 0x02, 0xFF, 0xF0}},
        {"ParityEven", Built([](Bytes& o) { AppendSetParity(o, TRfcParity::Even); }),
         {0xFF, 0xFA, 0x2C, 0x03, 0x03, 0xFF, 0xF0}},
        {"ParityMark", Built([](Bytes& o) { AppendSetParity(o, TRfcParity::Mark); }),
         {0xFF, 0xFA, 0x2C, 0x03, 0x04, 0xFF, 0xF0}},
        {"ParitySpace", Built([](Bytes& o) { AppendSetParity(o, TRfcParity::Space); }),
         {0xFF, 0xFA, 0x2C, 0x03, 0x05, 0xFF, 0xF0}},
        {"StopOne", Built([](Bytes& o) { AppendSetStopSize(o, TRfcStopSize::One); }),
         {0xFF, 0xFA, 0x2C, 0x04, 0x01, 0xFF, 0xF0}},
        {"StopTwo", Built([](Bytes& o) { AppendSetStopSize(o, TRfcStopSize::Two); }),
         {0xFF, 0xFA, 0x2C, 0x04, 0x02, 0xFF, 0xF0}},
        {"NoFlow", Built([](Bytes& o) { AppendSetControl(o, TRfcControl::NoFlow); }),
         {0xFF, 0xFA, 0x2C, 0x05, 0x01, 0xFF, 0xF0}},
        {"DtrOn", Built([](Bytes& o) { AppendSetControl(o, TRfcControl::DtrOn); }),
         {0xFF, 0xFA, 0x2C, 0x05, 0x08, 0xFF, 0xF0}},
        {"RtsOn", Built([](Bytes& o) { AppendSetControl(o, TRfcControl::RtsOn); }),
         {0xFF, 0xFA, 0x2C, 0x05, 0x0B, 0xFF, 0xF0}},
        {"PurgeBoth", Built([](Bytes& o) { AppendPurgeData(o, TRfcPurge::Both); }),
         {0xFF, 0xFA, 0x2C, 0x0C, 0x03, 0xFF, 0xF0}},
        {"PurgeReceived", Built([](Bytes& o) { AppendPurgeData(o, TRfcPurge::Received); }),
         {0xFF, 0xFA, 0x2C, 0x0C, 0x01, 0xFF, 0xF0}},
        {"LineStateMaskNone", Built([](Bytes& o) { AppendSetLineStateMask(o, 0); }),
         {0xFF, 0xFA, 0x2C, 0x0A, 0x00, 0xFF, 0xF0}},
        {"ModemStateMaskAll", Built([](Bytes& o) { AppendSetModemStateMask(o, 0xFF); }),
         {0xFF, 0xFA, 0x2C, 0x0B, 0xFF, 0xFF, 0xFF, 0xF0}},
        {"SignatureRequest", EncodeComPort(TComPortCommand::Signature, nullptr, 0), {0xFF, 0xFA, 0x2C, 0x00, 0xFF, 0xF0}},
        {"Chained", Built([](Bytes& o) { AppendSetDataSize(AppendSetParity(o, TRfcParity::Mark), 8); }),
         {0xFF, 0xFA, 0x2C, 0x03, 0x04, 0xFF, 0xF0, 0xFF, 0xFA, 0x2C, 0x02, 0x08, 0xFF, 0xF0}},
        {"DataPlain", Data({0x01, 0x09, 0x0D, 0x00, 0x0A, 0xF0}), {0x01, 0x09, 0x0D, 0x00, 0x0A, 0xF0}},
        {"DataIacDoubled", Data({0xFF, 0x01, 0xFF, 0xFF}), {0xFF, 0xFF, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"DataEmpty", Data({}), {}},
    };
    for (const TEncodeCase& c : cases) {
        SCOPED_TRACE(c.Label);
        EXPECT_EQ(c.Got, c.Expected);
    }
}

// A step as a short text, so that tables say what they expect in one line each.
std::string Describe(const TRfc2217Step& step) {
    // Numbers come out in decimal, so the expected texts say 44 for option 0x2C and 24 for 0x18.
    auto number = [](unsigned v) { return std::to_string(v); };
    switch (step.Kind) {
    case TRfc2217Kind::None: return "none";
    case TRfc2217Kind::Data: return "data " + number(step.Byte);
    case TRfc2217Kind::Option: {
        // DONT is what remains after the other three verbs, so a step with an unexpected verb
        // would also read as DONT.
        const char* verb = step.Verb == telnetWill ? "WILL" : step.Verb == telnetWont ? "WONT"
                         : step.Verb == telnetDo   ? "DO"
                                                   : "DONT";
        return std::string(verb) + " " + number(step.Option);
    }
    case TRfc2217Kind::Ack:
        // The command is shown by the client's number, which is the server's code less 100: 0x65
        // is 101 and reads as "ack 1", 0x70 is 112 and reads as "ack 12". The number after the
        // slash is the count of value bytes after doubled 0xFF are joined, so 00 00 FF FF FF FF
        // gives 65535/4.
        return "ack " + number(unsigned(step.Command)) + "=" + number(step.Value) + "/" + number(step.ValueCount);
    // No byte count here: the flow-control notes 8 and 9 carry no value byte and are expected to
    // read as 0, just like a note whose value is 0.
    case TRfc2217Kind::Notification: return "note " + number(unsigned(step.Command)) + "=" + number(step.Value);
    // The text isn't part of the step, it stays in the decoder, so only its length can be shown.
    // SignatureTextIsKeptUntilTheNextByte checks the text itself.
    case TRfc2217Kind::Signature: return "signature/" + number(step.ValueCount);
    case TRfc2217Kind::Malformed: return "malformed";
    }
    // Reached only by a Kind outside the cases above. Leaving out a default label lets a compiler
    // that checks enum switches point at a kind added later.
    return "?";
}

// Turns a list of steps into texts in the same order, so that a failed comparison prints readable
// events and a swapped pair shows as a difference.
std::vector<std::string> Describe(const std::vector<TRfc2217Step>& steps) {
    std::vector<std::string> out;
    for (const TRfc2217Step& step : steps) out.push_back(Describe(step));
    return out;
}

// What ser2net 4.3 sends at once on a connection with telnet(rfc2217): WILL SGA, DO SGA, WILL ECHO,
// DONT ECHO, DO BINARY, WILL BINARY, DO COM-PORT.
const Bytes Ser2netOpening = {0xFF, 0xFB, 0x03, 0xFF, 0xFD, 0x03, 0xFF, 0xFB, 0x01, 0xFF, 0xFE, 0x01,
                              0xFF, 0xFD, 0x00, 0xFF, 0xFB, 0x00, 0xFF, 0xFD, 0x2C};

// What one input must leave behind: the payload, the answers to send back, the steps that aren't
// payload, and the state of the negotiation after the last byte. Payload bytes don't appear among
// Events, and commands that are skipped without effect leave no trace in any list.
struct TDecodeCase {
    const char* Label;
    Bytes Input;
    Bytes Data;
    Bytes Replies;
    std::vector<std::string> Events;
    bool Ready;
    bool Refused;
};

// Glues byte strings together in the order given, so that a long stream can be written as its
// separate commands.
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

TEST(Rfc2217Decoder, EveryServerByteKindDecodesWithItsAnswer) {
    // The round brackets matter: they ask for SubLimit copies of 'x'. The length is chosen so that
    // the last 'x' is the byte that breaks the limit: a decoder that gave up sooner would let some
    // 'x' through as data, and one that gave up later would swallow the 0x41. The FF F0 left over
    // must then pass without an event.
    const Bytes longSub = Join({{0xFF, 0xFA, 0x2C, 0x64}, Bytes(TRfc2217Decoder::SubLimit, 'x'), {0x41, 0xFF, 0xF0}});
    // Ready needs DO 44, DO 0 and WILL 0; option 3 may be refused. Refused is set by a no to
    // option 44 or 0, even after an earlier yes. An offer that isn't wanted is answered once, DO
    // 24 by WONT 24 and WILL 1 by DONT 1, while DONT 24 gets nothing because that option is
    // already off. Answers to what the client asked get no reply, or the two sides could confirm
    // each other forever.
    const TDecodeCase cases[] = {
        {"Ser2netOpening: only ECHO refused", Ser2netOpening, {}, {0xFF, 0xFE, 0x01},
         {"WILL 3", "DO 3", "WILL 1", "DONT 1", "DO 0", "WILL 0", "DO 44"}, true, false},
        {"NothingYet", {}, {}, {}, {}, false, false},
        {"DataAndEscapedIac", {0x77, 0xFF, 0xFF, 0x0D, 0x00, 0x10}, {0x77, 0xFF, 0x0D, 0x00, 0x10}, {}, {}, false, false},
        {"BaudAck", {0xFF, 0xFA, 0x2C, 0x65, 0x00, 0x00, 0x25, 0x80, 0xFF, 0xF0}, {}, {}, {"ack 1=9600/4"}, false, false},
        {"BaudAckWithIacValue", {0xFF, 0xFA, 0x2C, 0x65, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0}, {}, {},
         {"ack 1=65535/4"}, false, false},
        {"DataSizeAck", {0xFF, 0xFA, 0x2C, 0x66, 0x08, 0xFF, 0xF0}, {}, {}, {"ack 2=8/1"}, false, false},
        {"ParityAck", {0xFF, 0xFA, 0x2C, 0x67, 0x04, 0xFF, 0xF0}, {}, {}, {"ack 3=4/1"}, false, false},
        {"StopAck", {0xFF, 0xFA, 0x2C, 0x68, 0x01, 0xFF, 0xF0}, {}, {}, {"ack 4=1/1"}, false, false},
        {"ControlAck", {0xFF, 0xFA, 0x2C, 0x69, 0x01, 0xFF, 0xF0}, {}, {}, {"ack 5=1/1"}, false, false},
        {"PurgeAck", {0xFF, 0xFA, 0x2C, 0x70, 0x03, 0xFF, 0xF0}, {}, {}, {"ack 12=3/1"}, false, false},
        {"MaskAcks", {0xFF, 0xFA, 0x2C, 0x6E, 0x00, 0xFF, 0xF0, 0xFF, 0xFA, 0x2C, 0x6F, 0x00, 0xFF, 0xF0}, {}, {},
         {"ack 10=0/1", "ack 11=0/1"}, false, false},
        {"NotificationsAmongData",
         {0x77, 0xFF, 0xFA, 0x2C, 0x6A, 0x10, 0xFF, 0xF0, 0x01, 0xFF, 0xFA, 0x2C, 0x6B, 0x00, 0xFF, 0xF0, 0x10},
         {0x77, 0x01, 0x10}, {}, {"note 6=16", "note 7=0"}, false, false},
        {"FlowControlNotes", {0xFF, 0xFA, 0x2C, 0x6C, 0xFF, 0xF0, 0xFF, 0xFA, 0x2C, 0x6D, 0xFF, 0xF0}, {}, {},
         {"note 8=0", "note 9=0"}, false, false},
        {"Signature", {0xFF, 0xFA, 0x2C, 0x64, 's', 'e', 'r', '2', 'n', 'e', 't', 0xFF, 0xF0}, {}, {}, {"signature/7"},
         false, false},
        {"UnknownOptionsRefused", {0xFF, 0xFD, 0x18, 0xFF, 0xFB, 0x01, 0xFF, 0xFB, 0x2C, 0xFF, 0xFE, 0x18}, {},
         {0xFF, 0xFC, 0x18, 0xFF, 0xFE, 0x01, 0xFF, 0xFE, 0x2C}, {"DO 24", "WILL 1", "WILL 44", "DONT 24"}, false,
         false},
        {"ConfirmationsRepeatedGetNoAnswer", Join({Ser2netOpening, {0xFF, 0xFD, 0x00, 0xFF, 0xFB, 0x00, 0xFF, 0xFD, 0x2C}}),
         {}, {0xFF, 0xFE, 0x01},
         {"WILL 3", "DO 3", "WILL 1", "DONT 1", "DO 0", "WILL 0", "DO 44", "DO 0", "WILL 0", "DO 44"}, true, false},
        {"ComPortRefused", {0xFF, 0xFC, 0x2C, 0xFF, 0xFE, 0x2C}, {}, {}, {"WONT 44", "DONT 44"}, false, true},
        {"BinaryRefused", {0xFF, 0xFD, 0x2C, 0xFF, 0xFC, 0x00}, {}, {}, {"DO 44", "WONT 0"}, false, true},
        {"SuppressGoAheadRefusedIsNoHarm", {0xFF, 0xFD, 0x2C, 0xFF, 0xFD, 0x00, 0xFF, 0xFB, 0x00, 0xFF, 0xFC, 0x03}, {},
         {}, {"DO 44", "DO 0", "WILL 0", "WONT 3"}, true, false},
        {"BinaryTurnedOffLater", {0xFF, 0xFD, 0x00, 0xFF, 0xFE, 0x00}, {}, {0xFF, 0xFC, 0x00}, {"DO 0", "DONT 0"},
         false, true},
        {"CommandsWithoutMeaning", {0xFF, 0xF1, 0x41, 0xFF, 0xF9, 0xFF, 0xF2, 0xFF, 0xF3, 0x42}, {0x41, 0x42}, {}, {},
         false, false},
        {"NotACommand", {0xFF, 0x05, 0x41}, {0x41}, {}, {"malformed"}, false, false},
        {"OtherOptionsSubnegotiation", {0xFF, 0xFA, 0x18, 0x01, 0xFF, 0xF0, 0x41}, {0x41}, {}, {"malformed"}, false, false},
        {"EmptyComPortSubnegotiation", {0xFF, 0xFA, 0x2C, 0xFF, 0xF0}, {}, {}, {"malformed"}, false, false},
        {"ClientCodeFromServer", {0xFF, 0xFA, 0x2C, 0x03, 0x04, 0xFF, 0xF0}, {}, {}, {"malformed"}, false, false},
        {"CodeBeyondTheTable", {0xFF, 0xFA, 0x2C, 0x71, 0x04, 0xFF, 0xF0}, {}, {}, {"malformed"}, false, false},
        {"LostSubnegotiationEndThenOption", {0xFF, 0xFA, 0x2C, 0x67, 0x04, 0xFF, 0xFB, 0x01, 0x41}, {0x41},
         {0xFF, 0xFE, 0x01}, {"malformed", "WILL 1"}, false, false},
        {"OverlongSubnegotiationEndsInData", longSub, {0x41}, {}, {"malformed"}, false, false},
    };
    for (const TDecodeCase& c : cases) {
        SCOPED_TRACE(c.Label);
        // Each row needs its own decoder, as option states and half-read commands carry over from
        // byte to byte.
        TRfc2217Decoder decoder;
        const TRfc2217Chunk got = DecodeRfc2217Chunk(decoder, c.Input.data(), c.Input.size());
        EXPECT_EQ(got.Data, c.Data);
        EXPECT_EQ(got.Replies, c.Replies);
        EXPECT_EQ(Describe(got.Events), c.Events);
        // Ready and Refused are both false while answers are still awaited, so they are checked
        // separately and neither is the opposite of the other.
        EXPECT_EQ(decoder.Ready(), c.Ready);
        EXPECT_EQ(decoder.Refused(), c.Refused);
        // Holds for the malformed rows as well: after a bad command the decoder must be back in
        // plain data, or it would swallow the weights that follow.
        EXPECT_EQ(decoder.State(), TRfc2217State::Data);
    }
}

TEST(Rfc2217Decoder, SignatureTextIsKeptUntilTheNextByte) {
    TRfc2217Decoder decoder;
    const Bytes in = {0xFF, 0xFA, 0x2C, 0x64, 's', '2', 'n', 0xFF, 0xF0};
    TRfc2217Step last;
    // Only the step of the last byte is kept: the signature is reported when the closing 0xF0
    // arrives, not letter by letter.
    for (uint8_t byte : in) last = decoder.Feed(byte);
    ASSERT_EQ(last.Kind, TRfc2217Kind::Signature);
    // The text is read before another byte is fed, and its length comes from the step, as the
    // buffer isn't promised to end in a zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(decoder.ValueBytes()), last.ValueCount), "s2n");
}

// No byte is fed here: a new decoder already counts the options of Rfc2217Opening as asked, so the
// caller has to send that opening. Option 44 is asked for our side only, which is why a server's
// own WILL 44 is refused in the table above.
TEST(Rfc2217Decoder, OpeningAsSentStartsEveryOptionAsked) {
    TRfc2217Decoder decoder;
    for (uint8_t option : {optBinary, optSuppressGoAhead, optComPort})
        EXPECT_EQ(decoder.Ours(option), TOptionState::Asked) << int(option);
    for (uint8_t option : {optBinary, optSuppressGoAhead})
        EXPECT_EQ(decoder.Theirs(option), TOptionState::Asked) << int(option);
    EXPECT_EQ(decoder.Theirs(optComPort), TOptionState::Off);
    EXPECT_EQ(decoder.Ours(1), TOptionState::Off);
}

// A server's stream of everything at once: its opening, acknowledgements, notifications, data
// with 0xFF bytes; decoded whole, in two chunks split at every position, and byte by byte.
TEST(Rfc2217Decoder, AnySplitGivesTheSameDataAnswersAndEvents) {
    // Holds a lone 0xFF and a pair of them, which become two and four bytes on the wire, so that
    // cuts also fall between the halves of a doubled byte.
    const Bytes payload = {0x77, 0x01, 0xFF, 0x0D, 0x00, 0xFF, 0xFF, 0x10};
    const Bytes stream = Join({Ser2netOpening,
                               {0xFF, 0xFA, 0x2C, 0x65, 0x00, 0x00, 0x25, 0x80, 0xFF, 0xF0},
                               Data({payload[0], payload[1]}),
                               {0xFF, 0xFA, 0x2C, 0x6B, 0x00, 0xFF, 0xF0, 0xFF, 0xF1},
                               Data({payload.begin() + 2, payload.end()}),
                               {0xFF, 0xFA, 0x2C, 0x67, 0x05, 0xFF, 0xF0}});
    TRfc2217Decoder whole;
    const TRfc2217Chunk expected = DecodeRfc2217Chunk(whole, stream.data(), stream.size());
    // The result of the whole stream is the yardstick for every cut, so it is first checked
    // against known values. The last acknowledgement is code 0x67 with value 5, hence "ack 3=5/1".
    ASSERT_EQ(expected.Data, payload);
    ASSERT_EQ(Describe(expected.Events).back(), "ack 3=5/1");
    // Both ends are included, so the first and last rounds pass one empty chunk. The stream has 58
    // bytes, which makes 59 rounds.
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        SCOPED_TRACE(cut);
        TRfc2217Decoder decoder;
        TRfc2217Chunk first = DecodeRfc2217Chunk(decoder, stream.data(), cut);
        // The same decoder takes the second chunk, since it holds the unfinished command: with a
        // cut at 1 the first chunk is a lone 0xFF, and FB 03 in the second must still read as WILL
        // 3.
        const TRfc2217Chunk second = DecodeRfc2217Chunk(decoder, stream.data() + cut, stream.size() - cut);
        first.Data.insert(first.Data.end(), second.Data.begin(), second.Data.end());
        first.Replies.insert(first.Replies.end(), second.Replies.begin(), second.Replies.end());
        first.Events.insert(first.Events.end(), second.Events.begin(), second.Events.end());
        EXPECT_EQ(first.Data, expected.Data);
        EXPECT_EQ(first.Replies, expected.Replies);
        EXPECT_EQ(Describe(first.Events), Describe(expected.Events));
        EXPECT_EQ(decoder.State(), TRfc2217State::Data);
    }
    TRfc2217Decoder single;
    Bytes data;
    for (uint8_t byte : stream) {
        // A byte yields at most one step, so a doubled 0xFF gives its data byte once, and bytes
        // inside a command give none.
        const TRfc2217Step step = single.Feed(byte);
        if (step.Kind == TRfc2217Kind::Data) data.push_back(step.Byte);
    }
    EXPECT_EQ(data, payload);
}

TEST(Rfc2217Codec, EveryByteValueRoundTrips) {
    Bytes all;
    // The counter is an int because a uint8_t would wrap to 0 after 255 and the loop would never
    // end.
    for (int i = 0; i < 256; ++i) all.push_back(uint8_t(i));
    all.insert(all.end(), {0xFF, 0xFF, 0xFF});
    const Bytes wire = Data(all);
    // Four 0xFF bytes are doubled, the one from the loop and the three added after it: 259 bytes
    // become 263. They stand in a row at the end, so a decoder that pairs them wrongly ends with
    // the wrong count or outside plain data.
    EXPECT_EQ(wire.size(), all.size() + 4);
    TRfc2217Decoder decoder;
    EXPECT_EQ(DecodeRfc2217Chunk(decoder, wire.data(), wire.size()).Data, all);
    EXPECT_EQ(decoder.State(), TRfc2217State::Data);
}

}  // namespace
