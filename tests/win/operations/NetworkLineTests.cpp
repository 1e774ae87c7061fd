// A scale behind a network serial server: ОткрытьПорт("rfc2217://HOST:PORT") on Debian's ser2net,
// which the test starts and kills by its pid, serving the virtual scale's pty on the loopback.
// The same script-level operations as on a COM port, byte for byte, and a server that goes away.
#include <windows.h>
#include <memory>
#include <string>
#include "OperationHarness.h"
#include "UnixSer2net.h"

namespace {

using NRfc2217Test::TUnixSer2net;

constexpr int LinkCom = ScaleCom + 4;  // COM55: the virtual scale's own link, unused here
constexpr int Entries = 100;

class NetworkLineTest : public OperationTest {
protected:
    void SetUp() override {
        OperationTest::SetUp();
        if (!TUnixSer2net::Installed())
            GTEST_SKIP() << "ser2net is not installed (Debian package ser2net; scripts/install-deps.sh installs it)";
        NVirtualScaleClient::TLaunchOptions options;
        options.ComPort = LinkCom;
        options.ScaleNumber = ScaleNumber;
        NetScale = std::make_unique<TVirtualScale>(options);
        Server = std::make_unique<TUnixSer2net>(NetScale->PtyPath());
        C = NewComponent(false);
        ASSERT_TRUE(C);
    }
    void TearDown() override {
        C.reset();
        Server.reset();
        NetScale.reset();
        OperationTest::TearDown();
    }
    LONG OpenNetwork() { return Call(L"ОткрытьПорт", {VText(Wide(Server->Address()))}); }
    static std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

    std::unique_ptr<TVirtualScale> NetScale;
    std::unique_ptr<TUnixSer2net> Server;
};

TEST_F(NetworkLineTest, WeightAnd100EntriesThereAndBack_AreByteExact) {
    NetScale->SetWeight(2468);
    for (int n = 1; n <= Entries; ++n) NetScale->SetGoodsMain(n, SeedMain(n));
    NetScale->SetInstant(true);
    ASSERT_EQ(OpenNetwork(), 1);
    EXPECT_EQ(Int(L"НомерПорта"), 0) << "a network port has no number";
    EXPECT_EQ(Run(L"ПолучитьТекущийВес", L"GetCurrentWeightEnd"), L"0");
    EXPECT_EQ(Int(L"ТекущийВес"), 2468);
    EXPECT_EQ(Run(L"ПринятьТовары", L"ReceiveGoodsEnd", {VInt(1), VInt(Entries), VInt(1)}, 60000),
              std::to_wstring(Entries));
    NetScale->ClearGoods();
    EXPECT_EQ(Run(L"ОтправитьТовары", L"SendGoodsEnd", {VInt(1)}, 60000), std::to_wstring(Entries));
    for (int n = 1; n <= Entries; ++n) ASSERT_EQ(NetScale->GoodsMain(n), SeedMain(n)) << "goods " << n;
    EXPECT_EQ(FailedExchanges(NetScale->ExchangeLog()), 0u);
    EXPECT_EQ(C->CallProc(L"ЗакрытьПорт"), S_OK);
}

// Killed in the middle of a receive: the operation ends with -1 within 2 s (the line fails at
// once, the exchange waits out its silence); a server that is not there refuses the open, and
// once it is back the next open works.
TEST_F(NetworkLineTest, KilledServerEndsTheOperationWithin2s_AndTheNextOpenWorksWhenItIsBack) {
    for (int n = 1; n <= Entries; ++n) NetScale->SetGoodsMain(n, SeedMain(n));
    ASSERT_EQ(OpenNetwork(), 1);
    ASSERT_EQ(Call(L"ПринятьТовары", {VInt(1), VInt(Entries), VInt(1)}), 1);
    Sleep(500);  // a few entries in, at the line's own speed
    const DWORD killed = GetTickCount();
    Server->Kill();
    EXPECT_EQ(Await(L"ReceiveGoodsEnd", 10000), L"-1");
    EXPECT_LT(GetTickCount() - killed, 2000u);
    EXPECT_EQ(C->CallProc(L"ЗакрытьПорт"), S_OK);
    EXPECT_EQ(OpenNetwork(), 0) << "no server: no port";
    Server->Start();
    ASSERT_EQ(OpenNetwork(), 1);
    EXPECT_EQ(Run(L"ПолучитьТекущийВес", L"GetCurrentWeightEnd"), L"0");
}

}  // namespace
