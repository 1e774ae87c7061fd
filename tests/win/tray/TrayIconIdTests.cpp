// Several icons on one window, as several components of one host have them (all on the queue's
// window): each is an icon of its own to the shell, with its own identifier and tip, shown,
// changed and hidden without touching the others; none is left shown after any order of hides
// and destructions; an identifier is free for a new icon only once its old icon's hide is over.
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include "TraySupport.h"

namespace {

using TIcons = std::vector<std::unique_ptr<TProgressTrayIcon>>;

// What the shell would show after the calls: an icon appears with an add and goes with a delete.
std::set<UINT> ShownAfter(const std::vector<TShellCall>& calls, HWND window) {
    std::set<UINT> shown;
    for (const TShellCall& call : calls) {
        EXPECT_EQ(call.Data.hWnd, window);
        if (call.Message == NIM_ADD) shown.insert(call.Data.uID);
        if (call.Message == NIM_DELETE) shown.erase(call.Data.uID);
    }
    return shown;
}

// The messages the shell got for one identifier, in order.
std::vector<DWORD> MessagesOf(const std::vector<TShellCall>& calls, UINT id) {
    std::vector<DWORD> messages;
    for (const TShellCall& call : calls)
        if (call.Data.uID == id) messages.push_back(call.Message);
    return messages;
}

struct TOrderCase {
    const char* Label;
    // Runs on three icons, all shown first; an entry may be reset (the icon destroyed).
    std::function<void(TIcons&)> Steps;
};

}  // namespace

TEST(TrayIconIds, IconsOnOneWindow_TakeIdentifiersOfTheirOwn_AndAFreedOneIsTakenAgain) {
    TTestWindow window;
    TFakeShell shell;
    auto a = std::make_unique<TProgressTrayIcon>(window.Get());
    auto b = std::make_unique<TProgressTrayIcon>(window.Get());
    auto c = std::make_unique<TProgressTrayIcon>(window.Get());
    EXPECT_EQ(a->Id(), 1u);
    EXPECT_EQ(b->Id(), 2u);
    EXPECT_EQ(c->Id(), 3u);
    b.reset();
    auto d = std::make_unique<TProgressTrayIcon>(window.Get());
    EXPECT_EQ(d->Id(), 2u) << "the lowest free identifier";
    EXPECT_EQ(d->Data().uID, 2u);
}

TEST(TrayIconIds, TwoTransfersAtOnce_EachIconGetsItsOwnCalls_AndTheFirstEndLeavesTheOther) {
    TTestWindow window;
    TFakeShell shell;
    TProgressTrayIcon a(window.Get());
    TProgressTrayIcon b(window.Get());
    a.SetTip("scale 1");
    b.SetTip("scale 2");
    for (TProgressTrayIcon* icon : {&a, &b}) {
        icon->SetMax(10);
        icon->SetStyle(psNumber);
    }
    a.SetVisible(true);
    b.SetVisible(true);
    for (int p = 1; p <= 5; ++p) {
        a.SetPosition(p);
        b.SetPosition(2 * p);
    }
    a.SetVisible(false);  // the first transfer ends; the second goes on
    b.SetPosition(10);
    b.SetTip("scale 2, done");

    const std::vector<TShellCall>& calls = shell.Calls();
    EXPECT_EQ(MessagesOf(calls, a.Id()), (std::vector<DWORD>{NIM_ADD, NIM_MODIFY, NIM_MODIFY, NIM_MODIFY, NIM_MODIFY,
                                                               NIM_MODIFY, NIM_DELETE}));
    // Its fifth picture is already the full one; the tip's change is the last call.
    EXPECT_EQ(MessagesOf(calls, b.Id()), (std::vector<DWORD>{NIM_ADD, NIM_MODIFY, NIM_MODIFY, NIM_MODIFY, NIM_MODIFY,
                                                               NIM_MODIFY, NIM_MODIFY}));
    for (const TShellCall& call : calls) {
        const std::string tip = call.Data.szTip;
        if (call.Data.uID == a.Id()) {
            EXPECT_EQ(tip, "scale 1");
        }
        if (call.Data.uID == b.Id() && call.Message != NIM_MODIFY) {
            EXPECT_EQ(tip, "scale 2");
        }
    }
    EXPECT_EQ(std::string(calls.back().Data.szTip), "scale 2, done");
    EXPECT_EQ(a.GetTip(), "scale 1");
    EXPECT_EQ(ShownAfter(calls, window.Get()), std::set<UINT>{b.Id()}) << "the second transfer's icon stays";
    b.SetVisible(false);
    EXPECT_TRUE(ShownAfter(shell.Calls(), window.Get()).empty());
}

TEST(TrayIconIds, AnyOrderOfHidesAndDestructions_LeavesNothingShown) {
    const TOrderCase cases[] = {
        {"hidden in order", [](TIcons& i) { for (auto& icon : i) icon->SetVisible(false); }},
        {"hidden in reverse", [](TIcons& i) { for (size_t n = i.size(); n-- > 0;) i[n]->SetVisible(false); }},
        {"destroyed while shown", [](TIcons& i) { for (auto& icon : i) icon.reset(); }},
        {"destroyed in reverse while shown", [](TIcons& i) { for (size_t n = i.size(); n-- > 0;) i[n].reset(); }},
        {"the middle one hidden, the others destroyed",
         [](TIcons& i) {
             i[1]->SetVisible(false);
             i[0].reset();
             i[2].reset();
         }},
        {"one destroyed, its identifier taken by a new icon that is shown and hidden",
         [](TIcons& i) {
             HWND window = i[0]->Data().hWnd;
             i[0].reset();
             auto again = std::make_unique<TProgressTrayIcon>(window);
             again->SetVisible(true);
             i[1]->SetVisible(false);
             again.reset();
             i[2]->SetVisible(false);
         }},
        {"hidden twice, then destroyed",
         [](TIcons& i) {
             for (auto& icon : i) icon->SetVisible(false);
             for (auto& icon : i) icon->SetVisible(false);
             for (auto& icon : i) icon.reset();
         }},
    };
    TTestWindow window;
    for (const TOrderCase& c : cases) {
        SCOPED_TRACE(c.Label);
        TFakeShell shell;
        TIcons icons;
        for (int n = 0; n < 3; ++n) {
            icons.push_back(std::make_unique<TProgressTrayIcon>(window.Get()));
            icons.back()->SetMax(4);
            icons.back()->SetVisible(true);
        }
        EXPECT_EQ(ShownAfter(shell.Calls(), window.Get()).size(), 3u) << "three icons of their own";
        c.Steps(icons);
        EXPECT_TRUE(ShownAfter(shell.Calls(), window.Get()).empty());
        icons.clear();
        EXPECT_TRUE(ShownAfter(shell.Calls(), window.Get()).empty());
    }
}

TEST(TrayIconIds, ThroughTheIconsThread_AHideBeforeDestructionReachesTheShellBeforeTheIdentifierIsFree) {
    // As for the real shell: the calls go through each icon's own thread, slowly.
    TTestWindow window;
    TFakeShell shell(false, 20);
    auto a = std::make_unique<TProgressTrayIcon>(window.Get());
    a->SetVisible(true);
    const UINT id = a->Id();
    a.reset();  // its hide is still on the way when the destructor starts
    auto b = std::make_unique<TProgressTrayIcon>(window.Get());
    EXPECT_EQ(b->Id(), id);
    b->SetVisible(true);
    b->WaitForShell();
    // The old icon's add may be dropped as it goes (only hides are carried out then); its hide
    // comes before the new icon's add either way.
    const std::vector<DWORD> messages = MessagesOf(shell.Calls(), id);
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[messages.size() - 2], DWORD(NIM_DELETE));
    EXPECT_EQ(messages.back(), DWORD(NIM_ADD));
    EXPECT_EQ(ShownAfter(shell.Calls(), window.Get()), std::set<UINT>{id});
    b.reset();
    EXPECT_TRUE(ShownAfter(shell.Calls(), window.Get()).empty());
}
