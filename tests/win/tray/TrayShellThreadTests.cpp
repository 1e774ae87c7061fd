// The icon's thread: the operations only queue, a shell slower than the transfer loses
// intermediate pictures but never the last one, and showing and hiding keep their order.
#include <gtest/gtest.h>
#include <algorithm>
#include "TrayIconDrawing.h"
#include "TraySupport.h"

namespace {

constexpr DWORD SlowShellMs = 200;

// A transfer of 50 entries as the goods transfers drive the icon, bar style.
void RunTransfer(TProgressTrayIcon& icon) {
    icon.SetTip("Ponderant");
    icon.SetMin(0);
    icon.SetPosition(0);
    icon.SetMax(49);
    icon.SetStyle(psBar);
    icon.SetVisible(true);
    for (int32_t position = 0; position <= 49; ++position)
        icon.SetPosition(position);
    icon.SetVisible(false);
}

// Whether `part` can be had from `whole` by leaving elements out.
bool IsSubsequence(const std::vector<DWORD>& part, const std::vector<DWORD>& whole) {
    std::size_t at = 0;
    for (DWORD m : whole)
        if (at < part.size() && part[at] == m) ++at;
    return at == part.size();
}

TEST(TrayShellThread, ASlowShellCostsTheCallerNothing_AndGetsTheLastPictureAndTheHide) {
    TTestWindow window;
    std::vector<DWORD> decided;  // every call the icon decides on, each one waited for
    {
        TFakeShell shell;
        TProgressTrayIcon icon(window.Get());
        RunTransfer(icon);
        decided = shell.Messages();
    }
    ASSERT_GT(decided.size(), 10u);

    TFakeShell shell(false, SlowShellMs);
    TProgressTrayIcon icon(window.Get());
    const DWORD start = GetTickCount();
    RunTransfer(icon);
    const DWORD took = GetTickCount() - start;
    // One shell call alone takes 200 ms; the whole transfer's icon work returns long before.
    EXPECT_LT(took, SlowShellMs / 2) << "the operations waited for the shell";

    icon.WaitForShell();
    const std::vector<DWORD> carried = shell.Messages();
    ASSERT_GE(carried.size(), 3u);
    EXPECT_LT(carried.size(), decided.size()) << "a slow shell should have lost intermediate pictures";
    EXPECT_TRUE(IsSubsequence(carried, decided)) << "calls out of order or invented";
    EXPECT_EQ(carried.front(), DWORD(NIM_ADD));
    EXPECT_EQ(carried.back(), DWORD(NIM_DELETE));
    EXPECT_EQ(carried[carried.size() - 2], DWORD(NIM_MODIFY));

    // The last picture the shell was given is the full bar of the transfer's end.
    const HICON last = shell.Calls()[carried.size() - 2].Data.hIcon;
    ASSERT_EQ(last, icon.CurrentIcon());
    TIconHandle full;
    full.Reset(DrawProgressIcon(psBar, 0));
    const TIconPixels shown = ReadIconPixels(last), expected = ReadIconPixels(full.Get());
    ASSERT_EQ(shown.Pixels.size(), expected.Pixels.size());
    for (std::size_t i = 0; i < shown.Pixels.size(); ++i) {
        EXPECT_EQ(shown.Pixels[i].Transparent, expected.Pixels[i].Transparent) << "pixel " << i;
        EXPECT_EQ(shown.Pixels[i].Colour, expected.Pixels[i].Colour) << "pixel " << i;
    }
    for (const TShellCall& call : shell.Calls()) {
        EXPECT_EQ(call.SizeSeen, 88u);
        EXPECT_EQ(call.Data.hWnd, window.Get());
        EXPECT_STREQ(call.Data.szTip, "Ponderant");
    }
}

TEST(TrayShellThread, HidesAndShowsKeepTheirOrderBehindASlowShell) {
    TTestWindow window;
    TFakeShell shell(false, SlowShellMs / 4);
    TProgressTrayIcon icon(window.Get());
    icon.SetVisible(true);
    icon.SetPosition(50);
    icon.SetVisible(false);
    icon.SetVisible(false);  // a hide behind a waiting hide is the same hide
    icon.SetVisible(true);
    icon.SetPosition(60);
    icon.SetPosition(70);
    icon.SetVisible(false);
    icon.WaitForShell();
    const std::vector<DWORD> m = shell.Messages();
    ASSERT_GE(m.size(), 5u);
    EXPECT_TRUE(
        IsSubsequence(m, {NIM_ADD, NIM_MODIFY, NIM_DELETE, NIM_DELETE, NIM_ADD, NIM_MODIFY, NIM_MODIFY, NIM_DELETE}));
    EXPECT_EQ(std::count(m.begin(), m.end(), DWORD(NIM_ADD)), 2);
    EXPECT_EQ(m.back(), DWORD(NIM_DELETE));
    EXPECT_EQ(m[m.size() - 2], DWORD(NIM_MODIFY));  // the picture of 70 came before the hide
}

TEST(TrayShellThread, DestroyedWhileTheShellIsBusy_HidesAndLeavesNothing) {
    TTestWindow window;
    TFakeShell shell(false, SlowShellMs / 4);
    {
        TProgressTrayIcon warmUp(window.Get());
        warmUp.SetVisible(true);
    }
    shell.Clear();
    const int gdiBefore = LiveGdiObjects();
    HICON shown = nullptr;
    {
        TProgressTrayIcon icon(window.Get());
        icon.SetVisible(true);
        for (int32_t position = 0; position <= 100; position += 10)
            icon.SetPosition(position);
        Sleep(10);  // the add is with the shell now
    }               // destroyed shown: what is still queued gives way to the hide
    const std::vector<DWORD> m = shell.Messages();
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.back(), DWORD(NIM_DELETE));
    for (const TShellCall& call : shell.Calls())
        if (call.Data.hIcon) shown = call.Data.hIcon;
    if (shown) {
        EXPECT_FALSE(IconIsAlive(shown));
    }
    EXPECT_EQ(LiveGdiObjects(), gdiBefore);
}

}  // namespace
