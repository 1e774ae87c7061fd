// The wire trace: off until asked for, then every byte of both directions with its time, its
// direction and the parity the component set, between the exchange's boundaries.
#include "DiagnosticsHarness.h"

namespace {

std::vector<TBilancoTraceEvent> TakeAll(IBilancoDiagnostics& d) {
    std::vector<TBilancoTraceEvent> all, chunk(64);
    for (;;) {
        DWORD taken = 0;
        EXPECT_EQ(d.TakeTrace(chunk.data(), DWORD(chunk.size()), &taken), S_OK);
        all.insert(all.end(), chunk.begin(), chunk.begin() + taken);
        if (taken < chunk.size()) return all;
    }
}

}  // namespace

TEST(Trace, AWeightReadIsItsEightBytesWithTheirParities) {
    Scale().Reset();
    Scale().SetWeight(0x0304E2);
    Scale().SetWireLog(true);
    std::unique_ptr<TComponent> c = NewComponent();
    TComPtr<IBilancoDiagnostics> d = DiagnosticsOf(*c);
    ASSERT_EQ(d->SetTrace(TRUE, 0), S_OK);
    EXPECT_EQ(RunOperation(*c, L"ПолучитьТекущийВес", L"GetCurrentWeightEnd"), L"0");
    const std::vector<TBilancoTraceEvent> events = TakeAll(*d.Get());

    struct TWant {
        uint8_t Kind, Byte, Parity;
    };
    const TWant want[] = {
        {btExchangeBegins, 9, 0}, {btSent, 1, bpMark},    // the address
        {btReceived, 0x77, 0},    {btSent, 9, bpSpace},   // the command
        {btReceived, 0x01, 0},    {btReceived, 0xE2, 0},  // the weight, low byte first
        {btReceived, 0x04, 0},    {btReceived, 0x03, 0}, {btReceived, 0x10, 0}, {btExchangeEnds, bcComplete, bsEnd},
    };
    ASSERT_EQ(events.size(), std::size(want));
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].Kind, want[i].Kind);
        EXPECT_EQ(events[i].Byte, want[i].Byte);
        EXPECT_EQ(events[i].Parity, want[i].Parity);
        if (i > 0) {
            EXPECT_GE(events[i].TimeUs, events[i - 1].TimeUs);
        }
    }
    EXPECT_EQ(events[0].ScaleNumber, 1);

    // The scale saw the same bytes, the host's with the parity the trace gives.
    const std::vector<NVirtualScaleClient::TWireEvent> wire = Scale().WireLog();
    ASSERT_EQ(wire.size(), 8u);
    std::string parities;
    for (const auto& w : wire)
        if (w.FromHost) parities += w.Parity;
    EXPECT_EQ(parities, "ms");
    Scale().SetWireLog(false);
}

TEST(Trace, OffByDefaultAndAfterItIsSwitchedOff) {
    Scale().Reset();
    std::unique_ptr<TComponent> c = NewComponent();
    TComPtr<IBilancoDiagnostics> d = DiagnosticsOf(*c);
    EXPECT_EQ(RunOperation(*c, L"ПолучитьТекущийВес", L"GetCurrentWeightEnd"), L"0");
    EXPECT_TRUE(TakeAll(*d.Get()).empty());

    ASSERT_EQ(d->SetTrace(TRUE, 0), S_OK);
    EXPECT_EQ(RunOperation(*c, L"ПолучитьТекущийВес", L"GetCurrentWeightEnd"), L"0");
    ASSERT_EQ(d->SetTrace(FALSE, 0), S_OK);  // drops what was not taken
    EXPECT_EQ(RunOperation(*c, L"ПолучитьТекущийВес", L"GetCurrentWeightEnd"), L"0");
    EXPECT_TRUE(TakeAll(*d.Get()).empty());
}

// A caller that does not take the trace loses the newest events, and is told how many.
TEST(Trace, AFullTraceCountsWhatItLost) {
    Scale().Reset();
    std::unique_ptr<TComponent> c = NewComponent();
    TComPtr<IBilancoDiagnostics> d = DiagnosticsOf(*c);
    ASSERT_EQ(d->SetTrace(TRUE, 4), S_OK);
    EXPECT_EQ(RunOperation(*c, L"ПолучитьТекущийВес", L"GetCurrentWeightEnd"), L"0");
    const std::vector<TBilancoTraceEvent> events = TakeAll(*d.Get());
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].Kind, btLost);
    EXPECT_EQ(events[0].GoodsNumber, 6);  // 10 events, 4 kept
    EXPECT_EQ(events[1].Kind, btExchangeBegins);
    EXPECT_EQ(events[4].Kind, btSent);
    EXPECT_EQ(events[4].Byte, 9);
}

TEST(Trace, AReadRecordOfAGoodsEntryIsTracedWithItsHeader) {
    Scale().Reset();
    std::unique_ptr<TComponent> c = NewComponent();
    TComPtr<IBilancoDiagnostics> d = DiagnosticsOf(*c);
    ASSERT_EQ(d->SetTrace(TRUE, 0), S_OK);
    EXPECT_EQ(RunOperation(*c, L"ПринятьТовары", L"ReceiveGoodsEnd", {VInt(258), VInt(1)}), L"1");
    const std::vector<TBilancoTraceEvent> events = TakeAll(*d.Get());
    std::vector<uint8_t> sent;
    size_t received = 0;
    for (const TBilancoTraceEvent& e : events) {
        if (e.Kind == btSent) sent.push_back(e.Byte);
        if (e.Kind == btReceived) ++received;
    }
    EXPECT_EQ(sent, (std::vector<uint8_t>{1, 6, 2, 1, 33}));  // address, command, goods 258, main record
    EXPECT_EQ(received, 3u + 61u + 1u);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().GoodsNumber, 258);
    EXPECT_EQ(events.front().SubCode, 33);
}
