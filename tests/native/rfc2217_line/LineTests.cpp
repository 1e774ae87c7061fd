// The network line (Rfc2217Line.h) against the real parts: Debian's ser2net serving the virtual
// scale's pty on the loopback. Mark and space go through SET-PARITY after the drain; records
// pass byte-exact with Telnet's IAC and CR in them; a killed server fails every call at once.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Rfc2217Line.h"
#include "ScaleWire.h"
#include "Ser2netScaleTest.h"

namespace NRfc2217Test {
namespace {

using NScaleWire::Receive;
using NScaleWire::RunRawExchange;
using NScaleWire::TBytes;
using TClock = std::chrono::steady_clock;

double MsSince(TClock::time_point start) {
    return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

class TRfc2217LineTest : public TSer2netScaleTest {
protected:
    void SetUp() override {
        TSer2netScaleTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(Server->WaitListening(5000)) << Server->Log();
        Line = Open();
        ASSERT_NE(Line, nullptr) << Server->Log();
        Scale->SetWireLog(true);
    }

    std::unique_ptr<ISerialLine> Open() {
        TLineResult result;
        auto line = OpenRfc2217Line(Address(), result);
        EXPECT_TRUE(result) << "error " << std::hex << result.SystemError;
        return line;
    }

    std::unique_ptr<ISerialLine> Line;
};

TEST_F(TRfc2217LineTest, WeightReadCarriesMarkForTheAddressAndSpaceAfter) {
    NScaleWire::ExpectWeightRead(*Line, *Scale);
}

TEST_F(TRfc2217LineTest, ForeignAddressGetsNothingAndTheNextExchangeRuns) {
    ASSERT_TRUE(Line->SetParity(TSerialParity::Mark));
    const uint8_t foreign = 2;
    ASSERT_TRUE(Line->Write(&foreign, 1));
    EXPECT_EQ(Receive(*Line, 1), TBytes{});
    EXPECT_EQ(Scale->Stats().ForeignAddresses, 1u);
    Scale->SetWeight(1250);
    EXPECT_EQ(RunRawExchange(*Line, {1, 9, {}, {}, 3}), (TBytes{0x77, 0x01, 0xE2, 0x04, 0x00, 0x10}));
}

// 0xFF (Telnet's IAC) and CR NUL / CR LF pass unchanged in both directions.
TEST_F(TRfc2217LineTest, GoodsRecordWithTelnetBytesIsByteExactBothWays) {
    TBytes record = NScaleWire::PatternRecord({0xFF, 0x0D, 0x00, 0x0D, 0x0A, 0xFF, 0xFF, 0xFA, 0xF0, 0x0D});
    record[0] = 0xFF;
    record[60] = 0xFF;
    NScaleWire::ExpectMainRecordBothWays(*Line, *Scale, record);
}

// An answer left unread is dropped by the purge, on the line and at the server; the next
// exchange reads only its own bytes.
TEST_F(TRfc2217LineTest, PurgeDropsWhatWaitsToBeRead) {
    Scale->SetWeight(0x0A0B0C);
    const uint8_t address = 1, command = 9;
    ASSERT_TRUE(Line->SetParity(TSerialParity::Mark));
    ASSERT_TRUE(Line->Write(&address, 1));
    ASSERT_EQ(Receive(*Line, 1), TBytes{0x77});
    ASSERT_TRUE(Line->SetParity(TSerialParity::Space));
    ASSERT_TRUE(Line->Write(&command, 1));
    uint32_t queued = 0, errors = 0;
    const auto deadline = TClock::now() + std::chrono::seconds(2);
    while (queued < 5 && TClock::now() < deadline) {  // the scale's answer, on its way
        ASSERT_TRUE(Line->Query(queued, errors));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(queued, 5u);  // 01, the weight, the end byte
    EXPECT_EQ(errors, 0u);
    ASSERT_TRUE(Line->Purge(true, true));
    ASSERT_TRUE(Line->Query(queued, errors));
    EXPECT_EQ(queued, 0u);
    Scale->SetWeight(1250);
    EXPECT_EQ(RunRawExchange(*Line, {1, 9, {}, {}, 3}), (TBytes{0x77, 0x01, 0xE2, 0x04, 0x00, 0x10}));
}

// ser2net killed by its pid: every call fails at once with an error number; an open fails
// while it is down and connects again once it is back.
TEST_F(TRfc2217LineTest, KilledServerFailsEveryCallAtOnceAndAReopenWorks) {
    Scale->SetWeight(1250);
    ASSERT_EQ(RunRawExchange(*Line, {1, 9, {}, {}, 3}).size(), 6u);
    Server->Kill();

    uint8_t buffer[4];
    uint32_t got = 7, queued = 0, errors = 0;
    auto start = TClock::now();
    const TLineResult read = Line->Read(buffer, 4, 1000, 50, got);
    EXPECT_LT(MsSince(start), 2000.0);
    EXPECT_FALSE(read);
    EXPECT_NE(read.SystemError, 0u);
    EXPECT_EQ(got, 0u);
    start = TClock::now();
    const uint8_t address = 1;
    EXPECT_FALSE(Line->Write(&address, 1));
    EXPECT_FALSE(Line->SetParity(TSerialParity::Mark));
    EXPECT_FALSE(Line->Query(queued, errors));
    EXPECT_FALSE(Line->Purge(true, true));
    EXPECT_FALSE(Line->SetLineState());
    EXPECT_LT(MsSince(start), 100.0);

    TLineResult down;
    start = TClock::now();
    EXPECT_EQ(OpenRfc2217Line(Address(), down), nullptr);
    EXPECT_FALSE(down);
    EXPECT_LT(MsSince(start), 2000.0);

    Server->Start();
    ASSERT_TRUE(Server->WaitListening(5000)) << Server->Log();
    Line = Open();
    ASSERT_NE(Line, nullptr) << Server->Log();
    EXPECT_EQ(RunRawExchange(*Line, {1, 9, {}, {}, 3}), (TBytes{0x77, 0x01, 0xE2, 0x04, 0x00, 0x10}));
}

// The first write after the server went fails, not only a read (a send into a connection the
// server has closed would succeed once, into the socket's buffer).
TEST_F(TRfc2217LineTest, WriteAfterTheServerWasKilledFailsWithinTwoSeconds) {
    Server->Kill();
    const uint8_t bytes[] = {1, 9};
    const auto start = TClock::now();
    const TLineResult written = Line->Write(bytes, 2);
    EXPECT_FALSE(written);
    EXPECT_NE(written.SystemError, 0u);
    EXPECT_LT(MsSince(start), 2000.0);
}

}  // namespace
}  // namespace NRfc2217Test
