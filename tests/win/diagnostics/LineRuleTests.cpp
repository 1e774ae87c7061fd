// The line's rules at the component's face, on a virtual scale at line speed: the 800 ms silence
// limit at its edges at every kind of step (an answer to a byte sent, the end byte after a read
// record, a pause inside a record), and a byte after the end byte, which a doubled
// acknowledgement leaves behind a record shifted by one.
#include <cstdio>
#include "DiagnosticsHarness.h"

using NVirtualScaleClient::TBytes;
using NVirtualScaleClient::TFaultAction;
using NVirtualScaleClient::TFaultStep;

namespace {

// The virtual scale waits out each byte's line time on top of a delay (1.15 ms per byte): a
// delay of 770 ms is a silence of about 772 ms, one of 815 ms about 817 ms. A byte is judged by
// when this side had it, so a busy machine only makes a late one later; the margin below the
// limit is for the machine's noise (measured at 790 ms: judged 786 to 796 ms, up to 799 ms and
// now and then over 800 ms with every core busy).
constexpr unsigned Taken = 770;
constexpr unsigned Refused = 815;

class LineRule : public testing::Test {
protected:
    void SetUp() override {
        Scale().Reset();
        Scale().SetInstant(false);
        C = NewComponent();
        ASSERT_TRUE(C);
        D = DiagnosticsOf(*C);
        ASSERT_TRUE(D);
    }
    void TearDown() override {
        C.reset();
        Scale().SetInstant(true);
    }
    LONG Weight() const { return C->Get(L"ТекущийВес").Int(); }

    std::unique_ptr<TComponent> C;
    TComPtr<IBilancoDiagnostics> D;
};

struct TEdgeRow {
    const char* Label;
    bool Weight;  // a weight read, else label parameters (106 bytes)
    TFaultAction (*Fault)(unsigned ms);
    uint8_t RefusedCause, RefusedStep;
};

const TEdgeRow EdgeRows[] = {
    {"answer to the address", true, [](unsigned ms) { return TFaultAction::Delay(TFaultStep::AddressAck, ms); },
     bcSilence, bsAddress},
    {"end byte after the weight", true, [](unsigned ms) { return TFaultAction::Delay(TFaultStep::End, ms); }, bcSilence,
     bsEnd},
    {"pause after 100 of 106 bytes", false, [](unsigned ms) { return TFaultAction::Pause(100, ms); }, bcCutRecord,
     bsData},
};

}  // namespace

TEST_F(LineRule, SilenceOf770msIsTaken_815msEndsTheExchange_AtEveryStep) {
    for (const TEdgeRow& row : EdgeRows) {
        for (const unsigned ms : {Taken, Refused}) {
            SCOPED_TRACE(std::string(row.Label) + ", " + std::to_string(ms) + " ms");
            Scale().AddFault(row.Fault(ms));
            const DWORD begun = GetTickCount();
            const std::wstring data =
                row.Weight ? RunOperation(*C, L"ПолучитьТекущийВес", L"GetCurrentWeightEnd")
                           : RunOperation(*C, L"ПолучитьПараметрыЭтикетки", L"GetLabelParamsEnd");
            const DWORD took = GetTickCount() - begun;
            const TBilancoExchangeEnd end = LastExchange(*D.Get());
            std::printf("[ measured ] %s, delay %u ms: %ls after %lu ms, silence noted %u ms\n", row.Label, ms,
                        data.c_str(), (unsigned long)took, unsigned(end.SilenceMs));
            if (ms == Taken) {
                EXPECT_EQ(data, L"0");
                EXPECT_EQ(end.Cause, bcComplete);
                continue;
            }
            EXPECT_EQ(data, L"-1");
            EXPECT_EQ(end.Cause, row.RefusedCause);
            EXPECT_EQ(end.Step, row.RefusedStep);
            EXPECT_GE(end.SilenceMs, 800u);
        }
    }
}

// The scale sends its command acknowledgement twice: the weight arrives one byte late, its last
// byte (0x10) passes for the end byte, and the real end byte follows. The read fails, and
// ТекущийВес keeps the weight read before (not 0x345601, the shifted one); the same when the
// bytes come at once.
TEST_F(LineRule, ADoubledAcknowledgement_FailsTheWeightRead_AndKeepsTheWeightBefore) {
    for (const bool instant : {false, true}) {
        SCOPED_TRACE(instant ? "bytes at once" : "bytes at line speed");
        Scale().SetInstant(instant);
        Scale().SetWeight(0x000777);
        ASSERT_EQ(RunOperation(*C, L"ПолучитьТекущийВес", L"GetCurrentWeightEnd"), L"0");
        ASSERT_EQ(Weight(), 0x777);
        Scale().SetWeight(0x103456);
        Scale().AddFault(TFaultAction::Double(TFaultStep::CommandAck));
        EXPECT_EQ(RunOperation(*C, L"ПолучитьТекущийВес", L"GetCurrentWeightEnd"), L"-1");
        EXPECT_EQ(Weight(), 0x777);
        const TBilancoFailure f = LastFailure(*D.Get());
        EXPECT_EQ(f.Exchange.Cause, bcByteAfterEnd);
        EXPECT_EQ(f.Exchange.Step, bsEnd);
        EXPECT_EQ(f.Exchange.Came, 0x10);
        EXPECT_EQ(f.Exchange.Received, 3);
        EXPECT_EQ(RunOperation(*C, L"ПолучитьТекущийВес", L"GetCurrentWeightEnd"), L"0");
        EXPECT_EQ(Weight(), 0x103456) << "the line works again";
    }
}

// A goods receive whose header acknowledgement comes twice, before an entry in the middle and
// before the last: the transfer ends "-1" and no entry stays in the list. The byte after the end
// byte fails the exchange it follows, or the next one when it comes after the next address.
TEST_F(LineRule, ADoubledAcknowledgement_FailsAGoodsReceive_InTheMiddleAndAtTheEnd) {
    for (const int nth : {2, 3}) {
        SCOPED_TRACE("the doubled acknowledgement before exchange " + std::to_string(nth));
        for (int n : {5, 6, 7}) {
            TBytes main(61);
            for (size_t i = 0; i < main.size(); ++i)
                main[i] = uint8_t(0x20 + n + i);
            main[60] = 0x10;  // a last byte that passes for the end byte
            Scale().SetGoodsMain(n, main);
        }
        Scale().AddFault(TFaultAction::Double(TFaultStep::HeaderAck), unsigned(nth));
        EXPECT_EQ(RunOperation(*C, L"ПринятьТовары", L"ReceiveGoodsEnd", {VInt(5), VInt(3)}), L"-1");
        EXPECT_EQ(C->Call(L"ВыбратьТовары").Int(), 0) << "the list is lost";
        const TBilancoFailure f = LastFailure(*D.Get());
        const bool next = f.Exchange.Cause == bcWrongByte;
        if (next) {
            EXPECT_EQ(f.Exchange.Step, bsAddress);
            EXPECT_EQ(f.Exchange.Came, 0x10);
            EXPECT_LT(nth, 3) << "after the last exchange no address follows";
        } else {
            EXPECT_EQ(f.Exchange.Cause, bcByteAfterEnd);
            EXPECT_EQ(f.Exchange.Came, 0x10);
        }
        std::printf("[ measured ] doubled acknowledgement before exchange %d: %s\n", nth,
                    next ? "the next exchange's address answered 0x10" : "a byte after the end byte");
    }
}

