// The progress icon (icon 1 of the host's main frame) is shown while a transfer runs and gone at
// the end of every operation. Seen from outside through the shell: a modify that changes nothing
// succeeds only while the icon is there. The icon's own thread makes the shell calls, so the
// event does not wait for the shell: the hide lands moments after it.
#include <windows.h>
#include <algorithm>
#include <shellapi.h>
#include "OperationHarness.h"
#include "ShellStandIn.h"

namespace {

bool IconThere(HWND owner) {
    NOTIFYICONDATAA data{};
    data.cbSize = NOTIFYICONDATAA_V1_SIZE;
    data.hWnd = owner;
    data.uID = 1;
    data.uFlags = 0;
    return Shell_NotifyIconA(NIM_MODIFY, &data) != FALSE;
}

// An icon in the component's place, as if an earlier operation had left one behind.
bool PutIcon(HWND owner) {
    NOTIFYICONDATAA data{};
    data.cbSize = NOTIFYICONDATAA_V1_SIZE;
    data.hWnd = owner;
    data.uID = 1;
    data.uFlags = NIF_ICON | NIF_TIP;
    data.hIcon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
    lstrcpyA(data.szTip, "left over");
    return Shell_NotifyIconA(NIM_ADD, &data) != FALSE;
}

// The hide of an operation's end, carried out by the icon's thread: a shell as quick as this
// one takes it within milliseconds; two seconds is far beyond any such delay.
bool IconGoneSoon(HWND owner) {
    const DWORD start = GetTickCount();
    while (IconThere(owner)) {
        if (GetTickCount() - start > 2000) return false;
        Sleep(5);
    }
    return true;
}

}  // namespace

class ProgressIconTest : public OperationTest {};

TEST_F(ProgressIconTest, ShownWhileATransferRuns_GoneAtTheEndOfEveryOperation) {
    const HWND frame = Host.MainFrame();
    if (!PutIcon(frame) || !IconThere(frame)) GTEST_SKIP() << "no notification area to look at here";

    struct TRow {
        const char* Label;
        std::wstring Method, Event;
        std::vector<TVariant> Args;
        bool Fault;
        std::wstring Data;
    };
    const TRow rows[] = {
        {"weight", L"ПолучитьТекущийВес", L"GetCurrentWeightEnd", {}, false, L"0"},
        {"failed weight", L"ПолучитьТекущийВес", L"GetCurrentWeightEnd", {}, true, L"-1"},
        {"key table", L"УстановитьПараметрыКлавиатуры", L"SetKeysEnd", {}, false, L"0"},
        {"receive", L"ПринятьТовары", L"ReceiveGoodsEnd", {VInt(1), VInt(3), VInt(1)}, false, L"3"},
        {"failed receive", L"ПринятьТовары", L"ReceiveGoodsEnd", {VInt(1), VInt(3), VInt(1)}, true, L"-1"},
        {"send", L"ОтправитьТовары", L"SendGoodsEnd", {VInt(1)}, false, L"2"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Label);
        C->CallProc(L"Очистить");
        ASSERT_EQ(WriteEntry(*C, Host, SampleEntry(5)), 1);
        ASSERT_EQ(WriteEntry(*C, Host, SampleEntry(6)), 1);
        if (!IconThere(frame)) {
            ASSERT_TRUE(PutIcon(frame));
        }
        ASSERT_TRUE(IconThere(frame));
        if (row.Fault) Scale().AddFault(TFaultAction::Wrong(TFaultStep::End, 0x44), row.Args.empty() ? 1 : 2);
        EXPECT_EQ(Run(row.Method, row.Event, row.Args), row.Data);
        EXPECT_TRUE(IconGoneSoon(frame));
    }

    // While a transfer of several entries runs, the icon is there.
    Scale().SetInstant(false);
    const size_t before = Host.EventCalls().size();
    ASSERT_EQ(Call(L"ПринятьТовары", {VInt(1), VInt(4), VInt(1)}), 1);
    Host.Pump(150);
    ASSERT_EQ(Host.EventCalls().size(), before) << "the receive should still run";
    EXPECT_TRUE(IconThere(frame)) << "shown during the receive";
    EXPECT_EQ(Await(L"ReceiveGoodsEnd"), L"4");
    EXPECT_TRUE(IconGoneSoon(frame));
}

TEST_F(ProgressIconTest, BehindAShellOfASecondACall_ATransferDoesNotWait_AndTheShellGetsTheLastPictureAndTheHide) {
    ASSERT_TRUE(InstallShellStandIn(GetModuleHandleA("Bilanco.dll")));
    TakeShellCalls(5000);
    ResetShellCalls();
    SetShellDelay(1000);
    const DWORD start = GetTickCount();
    EXPECT_EQ(Run(L"ПринятьТовары", L"ReceiveGoodsEnd", {VInt(1), VInt(20), VInt(1)}), L"20");
    const DWORD took = GetTickCount() - start;
    // Twenty exchanges with a scale that answers at once take milliseconds; one wait for this
    // shell would take a second, and the bar moves 16 times over the run.
    EXPECT_LT(took, 900u);
    const TShellCallStats calls = TakeShellCalls(20000);
    SetShellDelay(0);
    const std::vector<DWORD>& m = calls.Messages;
    ASSERT_GE(m.size(), 3u);
    EXPECT_EQ(m.front(), DWORD(NIM_ADD));
    EXPECT_EQ(m[m.size() - 2], DWORD(NIM_MODIFY)) << "the last picture reaches the shell";
    EXPECT_EQ(m.back(), DWORD(NIM_DELETE));
    EXPECT_LT(m.size(), 10u) << "pictures the shell could not keep up with are dropped";
    EXPECT_TRUE(IconGoneSoon(Host.MainFrame()));
}

// The exchange thread posts a chain's progress while an exchange waits for its record, not
// between two exchanges: the picture must still move with the entries as they come, not only
// when the transfer ends.
TEST_F(ProgressIconTest, ALineRateReceiveMovesThePictureWithItsEntries_NotOnlyAtItsEnd) {
    ASSERT_TRUE(InstallShellStandIn(GetModuleHandleA("Bilanco.dll")));
    const long pictures = PicturesDuringALineRateReceive();
    // Six positions, each its own picture; only the last would come from the end alone. The
    // icon's thread may merge two pictures on a slow machine, so not all five are asked for.
    EXPECT_GE(pictures, 3) << "pictures during the receive: " << pictures;
    EXPECT_TRUE(IconGoneSoon(Host.MainFrame()));
}
