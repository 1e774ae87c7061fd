// The scale link's RFC 2217 codec against the real parts: Debian's ser2net serving the virtual
// scale's pty on the loopback, driven over one TCP connection the way the component's network
// line will drive it. Mark and space go through SET-PARITY; each switch waits for the server's
// acknowledgement, and the switch to space waits for the scale's answer to the address, which
// shows that the address byte has left the server.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "NetworkLine.h"
#include "ScaleWire.h"
#include "Ser2netServer.h"
#include "VirtualScaleClient.h"

namespace NRfc2217Test {
namespace {

using NVirtualScaleClient::TVirtualScale;

constexpr int AnswerMs = 1000;  // the scale answers within its 800 ms; the rest is margin
constexpr int AckMs = 2000;

// The network line as the shared exchange drives it: mark and space through SET-PARITY, each
// acknowledged before the next byte goes.
class TServerHostLine : public NScaleWire::THostLine {
public:
    explicit TServerHostLine(TNetworkLine& line) : Line(line) {}
    void SetNinthBit(bool address) override {
        EXPECT_GE(Line.SetParity(address ? TRfcParity::Mark : TRfcParity::Space, AckMs), 0.0);
    }
    void Send(const TBytes& bytes) override { Line.SendData(bytes); }
    TBytes Receive(size_t count, int silenceMs) override { return Line.ReadData(count, silenceMs); }

private:
    TNetworkLine& Line;
};

class TSer2netTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string program = TSer2netServer::FindProgram();
        if (program.empty())
            GTEST_SKIP() << "ser2net is not installed (Debian package ser2net; scripts/install-deps.sh installs it)";
        Scale = std::make_unique<TVirtualScale>(NScaleWire::PtyScaleOptions(VIRTUAL_SCALE_PROGRAM));
        Server = std::make_unique<TSer2netServer>(program, Scale->PtyPath());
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
        Scale->SetWireLog(true);
    }

    // One exchange by its raw bytes: each parity switch waits for the server's acknowledgement.
    TBytes Exchange(uint8_t address, uint8_t command, const TBytes& header, const TBytes& record, size_t readLength) {
        TServerHostLine host(*Line);
        return NScaleWire::RunRawExchange(host, {address, command, header, record, readLength}, AnswerMs);
    }

    std::string HostWire() { return NScaleWire::HostWireText(*Scale); }

    std::unique_ptr<TVirtualScale> Scale;
    std::unique_ptr<TSer2netServer> Server;
    std::unique_ptr<TNetworkLine> Line;
};

TEST_F(TSer2netTest, WeightReadCarriesMarkForTheAddressAndSpaceAfter) {
    Scale->SetWeight(0x0A0B0C);
    EXPECT_EQ(Exchange(1, 9, {}, {}, 3), (TBytes{0x77, 0x01, 0x0C, 0x0B, 0x0A, 0x10}));
    EXPECT_EQ(HostWire(), "01m 09s ");
    const auto stats = Scale->Stats();
    EXPECT_EQ(stats.Completed, 1u);
    EXPECT_EQ(stats.ParityViolations, 0u);
}

TEST_F(TSer2netTest, ForeignAddressGetsNothingAndTheNextExchangeRuns) {
    ASSERT_GE(Line->SetParity(TRfcParity::Mark, AckMs), 0.0);
    Line->SendData({2});
    EXPECT_EQ(Line->ReadData(1, AnswerMs), TBytes{});
    EXPECT_EQ(Scale->Stats().ForeignAddresses, 1u);
    Line->SetParity(TRfcParity::Space, AckMs);
    Scale->SetWeight(1250);
    EXPECT_EQ(Exchange(1, 9, {}, {}, 3), (TBytes{0x77, 0x01, 0xE2, 0x04, 0x00, 0x10}));
}

// 0xFF (Telnet's IAC) and CR NUL / CR LF pass unchanged in both directions: binary transmission
// and IAC doubling.
TEST_F(TSer2netTest, GoodsRecordWithTelnetBytesIsByteExactBothWays) {
    TBytes record(61);
    for (size_t i = 0; i < record.size(); ++i) record[i] = uint8_t(i * 37 + 11);
    const TBytes telnetBytes = {0xFF, 0x0D, 0x00, 0x0D, 0x0A, 0xFF, 0xFF, 0xFA, 0xF0, 0x0D};
    std::copy(telnetBytes.begin(), telnetBytes.end(), record.begin() + 20);
    record[60] = 0xFF;
    const TBytes header = {0x2C, 0x01, 33};  // goods 300, the main record
    EXPECT_EQ(Exchange(1, 5, header, record, 0), (TBytes{0x77, 0x01, 0x01, 0x10}));
    EXPECT_EQ(Scale->GoodsMain(300), record);

    TBytes expected = {0x77, 0x01, 0x01};
    expected.insert(expected.end(), record.begin(), record.end());
    expected.push_back(0x10);
    EXPECT_EQ(Exchange(1, 6, header, {}, record.size()), expected);
    EXPECT_EQ(Scale->Stats().ParityViolations, 0u);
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
