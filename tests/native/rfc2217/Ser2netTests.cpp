// The scale link's RFC 2217 codec against the real parts: Debian's ser2net serving the virtual
// scale's pty on the loopback, driven over one TCP connection the way the component's network
// line will drive it. Mark and space go through SET-PARITY; each switch waits for the server's
// acknowledgement, and the switch to space waits for the scale's answer to the address, which
// shows that the address byte has left the server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "NetworkLine.h"
#include "ScaleWire.h"
#include "Ser2netScaleTest.h"

namespace NRfc2217Test {
namespace {

using NScaleWire::AnswerMs;
constexpr int AckMs = 2000;

// The codec's client as a serial line, for the tests' shared raw exchange: a parity is a
// SET-PARITY waited for until the server acknowledges it, a write sends data bytes (0xFF doubled),
// a read waits up to its slice for each data byte.
class TCodecLine final : public ISerialLine {
public:
    explicit TCodecLine(TNetworkLine& line) : Line(line) {}
    TLineResult SetLineState() override { return TLineResult::Success(); }
    TLineResult SetParity(TSerialParity parity) override {
        // TSerialParity's order (None, Odd, Even, Mark, Space) in the codec's values.
        const TRfcParity codec[] = {TRfcParity::None, TRfcParity::Odd, TRfcParity::Even, TRfcParity::Mark,
                                    TRfcParity::Space};
        return Line.SetParity(codec[uint8_t(parity)], AckMs) >= 0.0 ? TLineResult::Success() : TLineResult::Failure(0);
    }
    TLineResult Write(const uint8_t* bytes, uint32_t count) override {
        Line.SendData(TBytes(bytes, bytes + count));
        return TLineResult::Success();
    }
    TLineResult Read(uint8_t* buffer, uint32_t wanted, uint32_t sliceMs, uint32_t, uint32_t& got) override {
        const TBytes came = Line.ReadData(wanted, int(sliceMs));
        std::copy(came.begin(), came.end(), buffer);
        got = uint32_t(came.size());
        return TLineResult::Success();
    }
    TLineResult Query(uint32_t& queued, uint32_t& lineErrors) override {
        queued = lineErrors = 0;
        return TLineResult::Success();
    }
    TLineResult Purge(bool, bool) override { return TLineResult::Success(); }

private:
    TNetworkLine& Line;
};

class TSer2netTest : public TSer2netScaleTest {
protected:
    void SetUp() override {
        TSer2netScaleTest::SetUp();
        if (IsSkipped()) return;
        Line = std::make_unique<TNetworkLine>(Server->Port(), 5000);
        ASSERT_TRUE(Line->Negotiate(3000)) << "ser2net log:\n" << Server->Log() << "\nevents:" << Line->Events();

        // The scale's line: 9600 8 data bits 1 stop bit, no flow control, space. DTR and RTS
        // are asked for too but never waited for: ser2net on a pty does not acknowledge them.
        TBytes setup;
        AppendSetBaudRate(setup, 9600);
        AppendSetDataSize(setup, 8);
        AppendSetStopSize(setup, TRfcStopSize::One);
        AppendSetControl(setup, TRfcControl::NoFlow);
        AppendSetParity(setup, TRfcParity::Space);
        AppendSetControl(setup, TRfcControl::DtrOn);
        AppendSetControl(setup, TRfcControl::RtsOn);
        Line->Send(setup);
        struct TAck {
            TComPortCommand Command;
            uint32_t Value;
            uint8_t ValueCount;
        };
        const TAck acks[] = {{TComPortCommand::SetBaudRate, 9600, 4},
                             {TComPortCommand::SetDataSize, 8, 1},
                             {TComPortCommand::SetStopSize, 1, 1},
                             {TComPortCommand::SetControl, 1, 1},
                             {TComPortCommand::SetParity, 5, 1}};
        for (const TAck& expected : acks) {
            TRfc2217Step ack;
            ASSERT_TRUE(Line->WaitAck(expected.Command, AckMs, &ack)) << int(expected.Command) << "\n" << Server->Log();
            EXPECT_EQ(ack.Value, expected.Value) << int(expected.Command);
            EXPECT_EQ(ack.ValueCount, expected.ValueCount) << int(expected.Command);
        }
        Codec = std::make_unique<TCodecLine>(*Line);
        Scale->SetWireLog(true);
    }

    TBytes Exchange(const NScaleWire::TRawExchange& exchange) { return NScaleWire::RunRawExchange(*Codec, exchange); }

    std::unique_ptr<TNetworkLine> Line;
    std::unique_ptr<TCodecLine> Codec;  // the same connection, as the shared exchange drives it
};

TEST_F(TSer2netTest, WeightReadCarriesMarkForTheAddressAndSpaceAfter) {
    NScaleWire::ExpectWeightRead(*Codec, *Scale);
}

TEST_F(TSer2netTest, ForeignAddressGetsNothingAndTheNextExchangeRuns) {
    ASSERT_GE(Line->SetParity(TRfcParity::Mark, AckMs), 0.0);
    Line->SendData({2});
    EXPECT_EQ(Line->ReadData(1, AnswerMs), TBytes{});
    EXPECT_EQ(Scale->Stats().ForeignAddresses, 1u);
    Line->SetParity(TRfcParity::Space, AckMs);
    Scale->SetWeight(1250);
    EXPECT_EQ(Exchange({1, 9, {}, {}, 3}), (TBytes{0x77, 0x01, 0xE2, 0x04, 0x00, 0x10}));
}

// 0xFF (Telnet's IAC) and CR NUL / CR LF pass unchanged in both directions: binary transmission
// and IAC doubling.
TEST_F(TSer2netTest, GoodsRecordWithTelnetBytesIsByteExactBothWays) {
    TBytes record = NScaleWire::PatternRecord({0xFF, 0x0D, 0x00, 0x0D, 0x0A, 0xFF, 0xFF, 0xFA, 0xF0, 0x0D});
    record[60] = 0xFF;
    NScaleWire::ExpectMainRecordBothWays(*Codec, *Scale, record);
}

// What the network line waits for before a parity switch: the server's round trip of a
// SET-PARITY on the loopback. None waits for a delayed ACK (40 ms), which ser2net's Nagle
// algorithm would otherwise meet about once in 37 changes (5 in 200); two slow changes are let
// pass for a loaded machine.
TEST_F(TSer2netTest, ParityChangeRoundTripIsMeasuredAndNeverWaitsForADelayedAck) {
    constexpr int changes = 200;
    std::vector<double> ms;
    for (int i = 0; i < changes; ++i) {
        const double took = Line->SetParity(i % 2 == 0 ? TRfcParity::Mark : TRfcParity::Space, AckMs);
        ASSERT_GE(took, 0.0) << "change " << i;
        ms.push_back(took);
    }
    const long slow = std::count_if(ms.begin(), ms.end(), [](double t) { return t >= 35.0; });
    std::sort(ms.begin(), ms.end());
    const double median = ms[changes / 2], p99 = ms[changes * 99 / 100], max = ms.back();
    std::printf("parity change round trip through ser2net: median %.3f ms, 99th percentile %.3f ms, max %.3f ms, "
                "%ld of %d at 35 ms or more\n",
                median, p99, max, slow, changes);
    RecordProperty("ParityRoundTripMedianUs", int(median * 1000));
    EXPECT_LT(median, 250.0);
    EXPECT_LE(slow, 2);
}

}  // namespace
}  // namespace NRfc2217Test
