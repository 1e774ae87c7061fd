// The network line built for Windows (its Winsock edge) under Wine, against Debian's ser2net
// serving the virtual scale's pty on the loopback: the same exchanges as the native group's,
// byte-exact with mark and space, and a killed server that fails the line at once.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <memory>

#include "Rfc2217Line.h"
#include "ScaleWire.h"
#include "UnixSer2net.h"
#include "VirtualScaleClient.h"

namespace NRfc2217Test {
namespace {

using NScaleWire::RunRawExchange;
using NScaleWire::TBytes;

constexpr int Com = 71;  // the virtual scale's link; the line itself goes through ser2net

class TWinsockLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TUnixSer2net::Installed())
            GTEST_SKIP() << "ser2net is not installed (Debian package ser2net; scripts/install-deps.sh installs it)";
        NVirtualScaleClient::TLaunchOptions options;
        options.ComPort = Com;
        Scale = std::make_unique<NVirtualScaleClient::TVirtualScale>(options);
        Server = std::make_unique<TUnixSer2net>(Scale->PtyPath());
        Line = Open();
        ASSERT_NE(Line, nullptr);
        Scale->SetWireLog(true);
    }

    std::unique_ptr<ISerialLine> Open() {
        TLineResult result;
        auto line = OpenRfc2217Line(Server->Address(), result);
        EXPECT_TRUE(result) << "error " << std::hex << result.SystemError;
        return line;
    }

    std::unique_ptr<NVirtualScaleClient::TVirtualScale> Scale;
    std::unique_ptr<TUnixSer2net> Server;
    std::unique_ptr<ISerialLine> Line;
};

TEST_F(TWinsockLineTest, WeightReadCarriesMarkForTheAddressAndSpaceAfter) {
    NScaleWire::ExpectWeightRead(*Line, *Scale);
}

TEST_F(TWinsockLineTest, GoodsRecordWithTelnetBytesIsByteExactBothWays) {
    NScaleWire::ExpectMainRecordBothWays(
        *Line, *Scale, NScaleWire::PatternRecord({0xFF, 0x0D, 0x00, 0x0D, 0x0A, 0xFF, 0xFF, 0xFA, 0xF0, 0x0D}));
}

TEST_F(TWinsockLineTest, KilledServerFailsTheLineAtOnceAndAReopenWorks) {
    Scale->SetWeight(1250);
    ASSERT_EQ(RunRawExchange(*Line, {1, 9, {}, {}, 3}).size(), 6u);
    Server->Kill();
    uint8_t buffer[4];
    uint32_t got = 0;
    DWORD start = GetTickCount();
    const TLineResult read = Line->Read(buffer, 4, 1000, 50, got);
    EXPECT_FALSE(read);
    EXPECT_NE(read.SystemError, 0u);
    EXPECT_LT(GetTickCount() - start, 2000u);
    const uint8_t address = 1;
    EXPECT_FALSE(Line->Write(&address, 1));
    TLineResult down;
    start = GetTickCount();
    EXPECT_EQ(OpenRfc2217Line(Server->Address(), down), nullptr);
    EXPECT_NE(down.SystemError, 0u);
    EXPECT_LT(GetTickCount() - start, 2000u);

    Server->Start();
    Line = Open();
    ASSERT_NE(Line, nullptr);
    EXPECT_EQ(RunRawExchange(*Line, {1, 9, {}, {}, 3}), (TBytes{0x77, 0x01, 0xE2, 0x04, 0x00, 0x10}));
}

}  // namespace
}  // namespace NRfc2217Test
