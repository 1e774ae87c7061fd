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

using NScaleWire::HostWireText;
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
    Scale->SetWeight(0x0A0B0C);
    EXPECT_EQ(RunRawExchange(*Line, {1, 9, {}, {}, 3}), (TBytes{0x77, 0x01, 0x0C, 0x0B, 0x0A, 0x10}));
    EXPECT_EQ(HostWireText(*Scale), "01m 09s ");
    EXPECT_EQ(Scale->Stats().ParityViolations, 0u);
}

TEST_F(TWinsockLineTest, GoodsRecordWithTelnetBytesIsByteExactBothWays) {
    TBytes record(61);
    for (size_t i = 0; i < record.size(); ++i) record[i] = uint8_t(i * 37 + 11);
    const TBytes telnetBytes = {0xFF, 0x0D, 0x00, 0x0D, 0x0A, 0xFF, 0xFF, 0xFA, 0xF0, 0x0D};
    std::copy(telnetBytes.begin(), telnetBytes.end(), record.begin() + 20);
    const TBytes header = {0x2C, 0x01, 33};  // goods 300, the main record
    EXPECT_EQ(RunRawExchange(*Line, {1, 5, header, record, 0}), (TBytes{0x77, 0x01, 0x01, 0x10}));
    EXPECT_EQ(Scale->GoodsMain(300), record);
    TBytes expected = {0x77, 0x01, 0x01};
    expected.insert(expected.end(), record.begin(), record.end());
    expected.push_back(0x10);
    EXPECT_EQ(RunRawExchange(*Line, {1, 6, header, {}, record.size()}), expected);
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
