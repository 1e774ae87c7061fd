// Adapters without mark and space parity: the component makes the ninth bit with even/odd parity
// per byte by itself, a weight read and 100 goods entries there and back at line rate stay byte
// for byte what the scale holds, and the diagnostics say which way the line took and why. A
// driver that refuses mark/space is a seam in the component's import table (ImportSeam.h): the
// pty takes every setting.
#include <windows.h>
#include <string>
#include "BilancoDiagnostics.h"
#include "ImportSeam.h"
#include "OperationHarness.h"

namespace {

constexpr int AdapterCom = ScaleCom + 3;  // COM54: free in this program
constexpr int Entries = 100;

void* RealSetCommState = nullptr;
BOOL WINAPI SetCommStateWithoutMarkSpace(HANDLE device, LPDCB dcb) {
    if (dcb->Parity == MARKPARITY || dcb->Parity == SPACEPARITY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return reinterpret_cast<decltype(&SetCommState)>(RealSetCommState)(device, dcb);
}

struct TAdapterCase {
    const char* Label;
    const char* Adapter;  // the virtual scale's --adapter
    bool DriverRefuses;   // the seam refuses mark and space
    DWORD Choice;         // SetNinthBit before the open
    uint8_t NinthBit;     // what the diagnostics then say
    uint8_t Why;
};

const TAdapterCase Cases[] = {
    {"a plain line keeps mark/space", "plain", false, bnAuto, bnMarkSpace, bwDriverTookMarkSpace},
    {"an adapter that ignores mark/space", "ignores-mark-space", false, bnAuto, bnEmulated, bwScaleDeaf},
    {"an adapter that refuses mark/space", "refuses-mark-space", true, bnAuto, bnEmulated, bwDriverRefused},
    {"even/odd forced on an adapter that ignores mark/space", "ignores-mark-space", false, bnForceEmulated,
     bnEmulated, bwForced},
};

TComPtr<IBilancoDiagnostics> DiagnosticsOf(const TComponent& c) {
    TComPtr<IBilancoDiagnostics> d;
    EXPECT_EQ(c.Ext()->QueryInterface(IID_IBilancoDiagnostics, reinterpret_cast<void**>(d.Put())), S_OK);
    return d;
}

TBilancoLine LineOf(IBilancoDiagnostics& d) {
    TBilancoLine line{};
    line.Size = sizeof(line);
    EXPECT_EQ(d.GetLine(&line), S_OK);
    return line;
}

std::unique_ptr<TVirtualScale> AdapterScale(const char* adapter) {
    NVirtualScaleClient::TLaunchOptions options;
    options.ComPort = AdapterCom;
    options.ScaleNumber = ScaleNumber;
    options.ExtraArgs = {"--adapter", adapter};  // line timing: 9600 baud
    return std::make_unique<TVirtualScale>(options);
}

}  // namespace

class NinthBitTest : public OperationTest {};

TEST_F(NinthBitTest, EachAdapter_ReadsTheWeight_And100EntriesGoThereAndBackByteForByte_WithoutASetting) {
    for (const TAdapterCase& c : Cases) {
        SCOPED_TRACE(c.Label);
        std::unique_ptr<TVirtualScale> scale = AdapterScale(c.Adapter);
        scale->SetWeight(4321);
        for (int n = 1; n <= Entries; ++n)
            scale->SetGoodsMain(n, SeedMain(n));
        C = NewComponent(false);
        ASSERT_TRUE(C);
        TComPtr<IBilancoDiagnostics> d = DiagnosticsOf(*C);
        ASSERT_TRUE(d);
        ASSERT_EQ(d->SetNinthBit(c.Choice), S_OK);
        std::unique_ptr<TImportSeam> seam;
        if (c.DriverRefuses) {
            seam = std::make_unique<TImportSeam>(Host.ComponentModule(), "KERNEL32.dll", "SetCommState",
                                                 reinterpret_cast<void*>(&SetCommStateWithoutMarkSpace));
            ASSERT_TRUE(seam->Installed());
            RealSetCommState = seam->OriginalFunction();
        }
        ASSERT_EQ(Call(L"ОткрытьПорт", {VInt(AdapterCom)}), 1) << "no refusal of the port";

        EXPECT_EQ(Run(L"ПолучитьТекущийВес", L"GetCurrentWeightEnd"), L"0");
        EXPECT_EQ(Int(L"ТекущийВес"), 4321);
        // What the scale holds comes in, goes back into an emptied scale, and is the same.
        EXPECT_EQ(Run(L"ПринятьТовары", L"ReceiveGoodsEnd", {VInt(1), VInt(Entries), VInt(1)}, 60000),
                  std::to_wstring(Entries));
        scale->ClearGoods();
        EXPECT_EQ(Run(L"ОтправитьТовары", L"SendGoodsEnd", {VInt(1)}, 60000), std::to_wstring(Entries));
        for (int n = 1; n <= Entries; ++n)
            ASSERT_EQ(scale->GoodsMain(n), SeedMain(n)) << "goods " << n;
        EXPECT_EQ(FailedExchanges(scale->ExchangeLog()), 0u);

        const TBilancoLine line = LineOf(*d.Get());
        EXPECT_EQ(line.NinthBit, c.NinthBit);
        EXPECT_EQ(line.Why, c.Why);
        EXPECT_EQ(line.Choice, c.Choice);
        EXPECT_EQ(line.Answered, 1);
        EXPECT_EQ(line.BothTried, 0);
        if (c.NinthBit == bnEmulated) {
            EXPECT_GT(line.Switches, uint32_t(Entries)) << "a record needs several";
        }
        EXPECT_EQ(C->CallProc(L"ЗакрытьПорт"), S_OK);
        C.reset();
    }
}

// A scale that is not there answers neither way: the script gets the silence it always got, and
// the diagnostics say both ways were tried. Mark/space forced on an adapter that ignores it
// leaves the scale deaf: nothing falls back.
TEST_F(NinthBitTest, NoAnswerEitherWay_IsTheUsualSilence_AndAForcedMarkSpaceStaysDeaf) {
    std::unique_ptr<TVirtualScale> scale = AdapterScale("ignores-mark-space");
    C = NewComponent(false);
    ASSERT_TRUE(C);
    TComPtr<IBilancoDiagnostics> d = DiagnosticsOf(*C);
    ASSERT_TRUE(d);
    ASSERT_EQ(Call(L"ОткрытьПорт", {VInt(AdapterCom)}), 1);
    Set(L"НомерВесов", VInt(ScaleNumber + 1));
    EXPECT_EQ(Run(L"ПолучитьТекущийВес", L"GetCurrentWeightEnd"), L"-1");
    TBilancoLine line = LineOf(*d.Get());
    EXPECT_EQ(line.NinthBit, bnMarkSpace);
    EXPECT_EQ(line.BothTried, 1);
    EXPECT_EQ(line.Answered, 0);
    // The right number then answers through even/odd, and the line keeps that way.
    Set(L"НомерВесов", VInt(ScaleNumber));
    EXPECT_EQ(Run(L"ПолучитьТекущийВес", L"GetCurrentWeightEnd"), L"0");
    line = LineOf(*d.Get());
    EXPECT_EQ(line.NinthBit, bnEmulated);
    EXPECT_EQ(line.Why, bwScaleDeaf);
    EXPECT_EQ(line.BothTried, 0);
    EXPECT_EQ(C->CallProc(L"ЗакрытьПорт"), S_OK);

    ASSERT_EQ(d->SetNinthBit(bnForceMarkSpace), S_OK);
    EXPECT_EQ(d->SetNinthBit(3), E_INVALIDARG);
    ASSERT_EQ(Call(L"ОткрытьПорт", {VInt(AdapterCom)}), 1);
    EXPECT_EQ(Run(L"ПолучитьТекущийВес", L"GetCurrentWeightEnd"), L"-1");
    line = LineOf(*d.Get());
    EXPECT_EQ(line.NinthBit, bnMarkSpace);
    EXPECT_EQ(line.Why, bwForced);
    EXPECT_EQ(line.BothTried, 0);
}
