// Fuzzes the RFC 2217 client decoder two ways.
//
// Raw: the input as it stands is what a server sent. Beside the sanitizers: every answer is one
// IAC WILL/WONT/DO/DONT, every COM-port event names a command of the table, and the decoder
// cannot stall: after any input, SubLimit + 2 plain bytes bring it back to the data state, and
// the next plain byte comes out as data.
//
// Structured: the input is read as a server's stream made of operations (the top two bits of an
// operation byte its kind, the low six its argument), encoded the way a server encodes them:
//   0  argument + 1 data bytes follow (0xFF doubled on the wire)
//   1  a COM-port answer: command (argument % 13) + 100 with the next byte as its value
//   2  an option: verb (argument % 4) for the option in the next byte
//   3  a command without meaning (NOP, data mark, break, ..., GA: argument % 9 + 241)
// The wire stream is then cut into chunks whose lengths come from the input again, and decoded
// chunk by chunk: the data out is exactly the data in, there is one event per answer and option
// and none for the rest, and the decoder is back in the data state after every operation.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include "Rfc2217.h"

namespace {

#define CHECK(cond)                                                                               \
    do {                                                                                          \
        if (!(cond)) {                                                                            \
            std::fprintf(stderr, "fuzz_rfc2217: check failed: %s (line %d)\n", #cond, __LINE__); \
            std::abort();                                                                         \
        }                                                                                         \
    } while (0)

void CheckStep(const TRfc2217Step& step) {
    CHECK(step.ReplyCount == 0 || step.ReplyCount == 3);
    if (step.ReplyCount == 3) {
        CHECK(step.Reply[0] == telnetIac);
        CHECK(step.Reply[1] >= telnetWill && step.Reply[1] <= telnetDont);
        CHECK(step.Kind == TRfc2217Kind::Option);
        CHECK(step.Reply[2] == step.Option);
    }
    if (step.Kind == TRfc2217Kind::Ack || step.Kind == TRfc2217Kind::Notification ||
        step.Kind == TRfc2217Kind::Signature)
        CHECK(uint8_t(step.Command) <= uint8_t(TComPortCommand::PurgeData));
    CHECK(step.ValueCount < TRfc2217Decoder::SubLimit);
}

void FuzzRaw(const uint8_t* data, size_t size) {
    TRfc2217Decoder decoder;
    for (size_t i = 0; i < size; ++i) CheckStep(decoder.Feed(data[i]));
    for (size_t i = 0; i < TRfc2217Decoder::SubLimit + 2; ++i) CheckStep(decoder.Feed('A'));
    CHECK(decoder.State() == TRfc2217State::Data);
    const TRfc2217Step last = decoder.Feed('B');
    CHECK(last.Kind == TRfc2217Kind::Data && last.Byte == 'B');
}

struct TServerStream {
    TRfcBytes Wire;
    std::vector<size_t> OperationEnds;  // wire offsets where an operation is complete
    TRfcBytes Data;
    size_t Events = 0;
};

TServerStream BuildStream(const uint8_t* data, size_t size, size_t& used) {
    TServerStream s;
    size_t i = 0;
    while (i < size && s.Wire.size() < 2048) {
        const uint8_t op = data[i++];
        const uint8_t argument = op & 0x3F;
        switch (op >> 6) {
        case 0: {
            const size_t count = argument + 1u;
            if (i + count > size) {
                i = size;
                break;
            }
            AppendTelnetData(s.Wire, data + i, count);
            s.Data.insert(s.Data.end(), data + i, data + i + count);
            i += count;
            break;
        }
        case 1: {
            const uint8_t value = i < size ? data[i++] : 0;
            const uint8_t code = uint8_t(argument % 13 + comPortServerOffset);
            const uint8_t head[] = {telnetIac, telnetSb, optComPort};
            s.Wire.insert(s.Wire.end(), head, head + 3);
            AppendTelnetData(s.Wire, &code, 1);
            AppendTelnetData(s.Wire, &value, 1);
            s.Wire.push_back(telnetIac);
            s.Wire.push_back(telnetSe);
            ++s.Events;
            break;
        }
        case 2: {
            const uint8_t option = i < size ? data[i++] : 0;
            const uint8_t verbs[] = {telnetWill, telnetWont, telnetDo, telnetDont};
            const uint8_t bytes[] = {telnetIac, verbs[argument % 4], option};
            s.Wire.insert(s.Wire.end(), bytes, bytes + 3);
            ++s.Events;
            break;
        }
        default: {
            const uint8_t bytes[] = {telnetIac, uint8_t(argument % 9 + 241)};
            s.Wire.insert(s.Wire.end(), bytes, bytes + 2);
            break;
        }
        }
        s.OperationEnds.push_back(s.Wire.size());
    }
    used = i;
    return s;
}

void FuzzStructured(const uint8_t* data, size_t size) {
    size_t used = 0;
    const TServerStream stream = BuildStream(data, size, used);
    TRfc2217Decoder decoder;
    TRfcBytes out;
    size_t events = 0, offset = 0, nextEnd = 0, cutIndex = used;
    while (offset < stream.Wire.size()) {
        size_t chunk = 1;
        if (size > 0) chunk = 1 + data[cutIndex++ % size] % 17;
        if (chunk > stream.Wire.size() - offset) chunk = stream.Wire.size() - offset;
        for (size_t k = 0; k < chunk; ++k) {
            const TRfc2217Step step = decoder.Feed(stream.Wire[offset + k]);
            CheckStep(step);
            if (step.Kind == TRfc2217Kind::Data) out.push_back(step.Byte);
            else if (step.Kind != TRfc2217Kind::None) ++events;
            // Every operation the server sent is complete here: the decoder is idle.
            while (nextEnd < stream.OperationEnds.size() && stream.OperationEnds[nextEnd] == offset + k + 1) {
                CHECK(decoder.State() == TRfc2217State::Data);
                ++nextEnd;
            }
        }
        offset += chunk;
    }
    CHECK(out == stream.Data);
    CHECK(events == stream.Events);
    CHECK(decoder.State() == TRfc2217State::Data);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzRaw(data, size);
    FuzzStructured(data, size);
    return 0;
}
