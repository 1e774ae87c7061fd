// Many icons created, drawn in every style, shown, hidden and destroyed leave no GDI or USER
// object behind, and every icon handle the shell was given is gone once it is replaced.
#include <gtest/gtest.h>
#include <set>
#include "TraySupport.h"

namespace {

const uint8_t AllStyles[] = {psNumber, psBar, psPie, 3};  // 3: no style, a transparent icon

void RunOneTransfer(HWND window, uint8_t style) {
    TProgressTrayIcon icon(window);
    icon.SetTip("Ponderant");
    icon.SetStyle(psBar);
    icon.SetMin(0);
    icon.SetPosition(0);
    icon.SetMax(20);
    icon.SetStyle(style);
    icon.SetVisible(true);
    for (int32_t position = 1; position <= 20; ++position)
        icon.SetPosition(position);
    icon.SetTip("Весы");
    icon.SetVisible(false);
    icon.SetVisible(true);  // destroyed while shown
}

TEST(TrayLeaks, ManyIconsLeaveGdiAndUserCountsFlat) {
    TTestWindow window;
    TFakeShell shell;
    for (uint8_t style : AllStyles)
        RunOneTransfer(window.Get(), style);  // warm-up
    const int gdiBefore = LiveGdiObjects();
    const int userBefore = LiveUserObjects();
    ASSERT_GT(gdiBefore, 0) << "no way to count GDI objects here";
    for (int round = 0; round < 100; ++round)
        for (uint8_t style : AllStyles)
            RunOneTransfer(window.Get(), style);
    EXPECT_EQ(LiveGdiObjects(), gdiBefore);
    if (userBefore >= 0) {
        EXPECT_EQ(LiveUserObjects(), userBefore);
    }
}

TEST(TrayLeaks, EveryIconGivenToTheShellIsDestroyedWhenReplacedOrDestroyed) {
    TTestWindow window;
    TFakeShell shell;
    std::set<HICON> handed;
    for (uint8_t style : {psNumber, psBar, psPie}) {
        RunOneTransfer(window.Get(), style);
        for (const TShellCall& call : shell.Calls())
            if (call.Data.hIcon) handed.insert(call.Data.hIcon);
    }
    ASSERT_GT(handed.size(), 30u);
    int alive = 0;
    for (HICON icon : handed)
        alive += IconIsAlive(icon);
    EXPECT_EQ(alive, 0);

    // While shown, only the current icon lives.
    TProgressTrayIcon icon(window.Get());
    shell.Clear();
    icon.SetVisible(true);
    icon.SetPosition(50);
    ASSERT_EQ(shell.Calls().size(), 2u);
    EXPECT_FALSE(IconIsAlive(shell.Calls()[0].Data.hIcon));
    EXPECT_TRUE(IconIsAlive(shell.Calls()[1].Data.hIcon));
}

}  // namespace
