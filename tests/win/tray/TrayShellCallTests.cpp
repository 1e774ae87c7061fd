// What the shell is told, counted through the stand-in: only picture changes, showing, hiding
// and tip changes reach it, always with the 88-byte record of the owner window's icon 1.
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include "TraySupport.h"

namespace {

class TrayShellCalls : public ::testing::Test {
protected:
    TTestWindow Window;
    TFakeShell Shell;
    std::unique_ptr<TProgressTrayIcon> Icon = std::make_unique<TProgressTrayIcon>(Window.Get());
};

struct TCallCase {
    const char* Label;
    // Takes the owning pointer by reference so that a case can destroy the icon as one of its
    // steps.
    std::function<void(std::unique_ptr<TProgressTrayIcon>&)> Steps;
    // The exact messages in order; an extra call fails the case as much as a lost one.
    std::vector<DWORD> Expected;
};

const std::vector<TCallCase>& CallCases() {
    using P = std::unique_ptr<TProgressTrayIcon>;
    static const std::vector<TCallCase> cases = {
        {"creating sends nothing", [](P&) {}, {}},
        {"showing adds", [](P& i) { i->SetVisible(true); }, {NIM_ADD}},
        {"hiding deletes",
         [](P& i) {
             i->SetVisible(true);
             i->SetVisible(false);
         },
         {NIM_ADD, NIM_DELETE}},
        {"hiding a hidden icon still deletes",
         [](P& i) {
             // The icon was never shown. Hiding does not look at the current state: each call
             // sends its own delete.
             i->SetVisible(false);
             i->SetVisible(false);
         },
         {NIM_DELETE, NIM_DELETE}},
        {"showing again adds again",
         [](P& i) {
             i->SetVisible(true);
             i->SetVisible(false);
             i->SetVisible(true);
         },
         {NIM_ADD, NIM_DELETE, NIM_ADD}},
        {"a position that changes the picture modifies once",
         [](P& i) {
             i->SetVisible(true);
             i->SetPosition(50);
             // The same position gives the same value, so the second call stays silent.
             i->SetPosition(50);
         },
         {NIM_ADD, NIM_MODIFY}},
        {"pie: 1 to 2 of 1000 keeps the picture and sends nothing",
         [](P& i) {
             i->SetMax(1000);
             i->SetStyle(psPie);
             // Of 45 steps, 1 of 1000 is 0.045 and 2 of 1000 is 0.09; both are cut to 0 degrees.
             i->SetPosition(1);
             i->SetVisible(true);
             i->SetPosition(2);
         },
         {NIM_ADD}},
        {"number: 3 of 1000 to 4 of 1000 keeps 0 percent",
         [](P& i) {
             i->SetMax(1000);
             // No style is set, so this is the starting number style: 0.3 and 0.4 percent both
             // show as 0.
             i->SetPosition(3);
             i->SetVisible(true);
             i->SetPosition(4);
         },
         {NIM_ADD}},
        {"bar: 2 pixel steps, 0 to 1 of 100 sends nothing, to 7 modifies",
         [](P& i) {
             i->SetStyle(psBar);
             i->SetVisible(true);
             // Position 1 is 0.16 of a step and leaves the fill at row 32; position 7 completes
             // the first step and moves it to row 30.
             i->SetPosition(1);
             i->SetPosition(7);
         },
         {NIM_ADD, NIM_MODIFY}},
        {"the same style again still redraws",
         [](P& i) {
             i->SetVisible(true);
             // Unlike a repeated position, a repeated style is sent again although the picture
             // looks the same.
             i->SetStyle(psNumber);
         },
         {NIM_ADD, NIM_MODIFY}},
        {"Max and Min that change the picture modify",
         [](P& i) {
             i->SetPosition(50);
             i->SetVisible(true);
             // The value goes from 50 to 25 percent here, and to 0 with the next call, as the
             // position then equals Min. Each change is one modify.
             i->SetMax(200);
             i->SetMin(50);
         },
         {NIM_ADD, NIM_MODIFY, NIM_MODIFY}},
        {"setters while hidden send nothing",
         [](P& i) {
             i->SetPosition(50);
             i->SetStyle(psPie);
             i->SetMax(10);
             i->SetMin(1);
             i->SetTip("Ponderant");
         },
         {}},
        {"empty range 1..1: showing draws and sends nothing",
         [](P& i) {
             // Min and Max end up equal, so there is no range to take a share of. Even
             // SetVisible(true) then sends no add.
             i->SetMin(1);
             i->SetPosition(1);
             i->SetMax(1);
             i->SetStyle(psBar);
             i->SetVisible(true);
         },
         {}},
        {"empty range 0..0: showing draws and sends nothing",
         [](P& i) {
             i->SetMax(0);
             i->SetVisible(true);
             i->SetPosition(0);
         },
         {}},
        {"a position outside the range sends nothing",
         [](P& i) {
             i->SetVisible(true);
             // One past either end of 0..100, the closest positions that are refused.
             i->SetPosition(101);
             i->SetPosition(-1);
         },
         {NIM_ADD}},
        {"a changed tip modifies once, the same tip again sends nothing",
         [](P& i) {
             i->SetVisible(true);
             i->SetTip("Ponderant");
             i->SetTip("Ponderant");
         },
         {NIM_ADD, NIM_MODIFY}},
        {"an empty tip while shown modifies",
         [](P& i) {
             i->SetTip("Ponderant");
             i->SetVisible(true);
             // The modify is needed to take the old text away from the shell.
             i->SetTip("");
         },
         {NIM_ADD, NIM_MODIFY}},
        {"a tip cut to 63 characters that does not change sends nothing",
         [](P& i) {
             i->SetTip(std::string(63, 'a'));
             i->SetVisible(true);
             // The comparison is made on the cut text: 80 letters shortened to 63 equal what is
             // already stored.
             i->SetTip(std::string(80, 'a'));
         },
         {NIM_ADD}},
        {"destroying a shown icon deletes it",
         [](P& i) {
             i->SetVisible(true);
             // The destructor hides an icon that is still shown, so the shell is not left with an
             // entry whose owner is gone.
             i.reset();
         },
         {NIM_ADD, NIM_DELETE}},
        {"destroying a hidden icon sends nothing",
         [](P& i) {
             i->SetVisible(true);
             i->SetVisible(false);
             // The destructor does look at the state: after a hide it adds no second delete,
             // unlike another SetVisible(false).
             i.reset();
         },
         {NIM_ADD, NIM_DELETE}},
        {"a typical transfer of 3 goods in psBar",
         [](P& i) {
             // Range 1..3 puts the goods at 0, one half and the whole, so the fill starts at rows
             // 32, 16 and 0. Each step changes the picture, hence two modifies.
             i->SetMin(1);
             i->SetPosition(1);
             i->SetMax(3);
             i->SetStyle(psBar);
             i->SetVisible(true);
             i->SetPosition(2);
             i->SetPosition(3);
             i->SetVisible(false);
         },
         {NIM_ADD, NIM_MODIFY, NIM_MODIFY, NIM_DELETE}},
    };
    return cases;
}

TEST_F(TrayShellCalls, OnlyTheListedEventsReachTheShell) {
    for (const TCallCase& c : CallCases()) {
        // Destroyed before the list is cleared, or its delete would count towards this case. It
        // must also go before the next icon is made: identifiers are taken lowest first, and the
        // new icon would get 2 instead of the expected 1.
        Icon.reset();
        Shell.Clear();
        Icon = std::make_unique<TProgressTrayIcon>(Window.Get());
        c.Steps(Icon);
        EXPECT_EQ(Shell.Messages(), c.Expected) << c.Label;
        for (const TShellCall& call : Shell.Calls()) {
            EXPECT_EQ(call.SizeSeen, 88u) << c.Label;
            EXPECT_EQ(call.Data.hWnd, Window.Get()) << c.Label;
            EXPECT_EQ(call.Data.uID, 1u) << c.Label;
            EXPECT_EQ(call.Data.uCallbackMessage, 0u) << c.Label;
            EXPECT_EQ(call.Data.uFlags & NIF_MESSAGE, 0u) << c.Label;
            // A delete may come from an icon that was never shown and so has no picture yet.
            if (call.Message != NIM_DELETE) {
                EXPECT_NE(call.Data.hIcon, nullptr) << c.Label;
            }
        }
        // Some cases have destroyed the icon, and others sent nothing. Otherwise the last add or
        // modify must carry the handle the icon holds now, not one already replaced.
        if (Icon && !Shell.Calls().empty() && Shell.Calls().back().Message != NIM_DELETE) {
            EXPECT_EQ(Shell.Calls().back().Data.hIcon, Icon->CurrentIcon()) << c.Label;
        }
    }
}

TEST_F(TrayShellCalls, CreateFillsTheRecordAndShowsNothing) {
    const TNotifyIconDataV1& data = Icon->Data();
    // The first layout in 32-bit form: six 4-byte fields and a 64-byte tip make 24 + 64 = 88.
    EXPECT_EQ(data.cbSize, 88u);
    EXPECT_EQ(data.hWnd, Window.Get());
    EXPECT_EQ(data.uID, 1u);
    // The icon flag is set from the start, although the handle stays null until something is
    // drawn.
    EXPECT_EQ(data.uFlags, UINT(NIF_ICON));
    EXPECT_EQ(data.uCallbackMessage, 0u);
    EXPECT_EQ(data.hIcon, nullptr);
    for (char c : data.szTip)
        EXPECT_EQ(c, 0);
    EXPECT_EQ(Icon->GetTip(), "");
    EXPECT_EQ(Icon->GetValue(), 0);
    EXPECT_FALSE(Icon->IsVisible());
    EXPECT_EQ(Icon->CurrentIcon(), nullptr);
}

TEST_F(TrayShellCalls, TipSetsFlagsSixWhenNotEmptyAndTwoWhenEmpty) {
    Icon->SetTip("Ponderant");
    // NIF_ICON is 2 and NIF_TIP is 4, which gives the 6 in the test's name.
    EXPECT_EQ(Icon->Data().uFlags, UINT(NIF_ICON | NIF_TIP));
    EXPECT_EQ(Icon->GetTip(), "Ponderant");
    Icon->SetVisible(true);
    Icon->SetTip("");
    EXPECT_EQ(Icon->Data().uFlags, UINT(NIF_ICON));
    ASSERT_EQ(Shell.Messages(), (std::vector<DWORD>{NIM_ADD, NIM_MODIFY}));
    // The recorded calls keep the record as it was when sent, so the first still has the tip that
    // has since been emptied.
    EXPECT_EQ(Shell.Calls()[0].Data.uFlags, UINT(NIF_ICON | NIF_TIP));
    EXPECT_STREQ(Shell.Calls()[0].Data.szTip, "Ponderant");
    EXPECT_EQ(Shell.Calls()[1].Data.uFlags, UINT(NIF_ICON));
    EXPECT_EQ(Icon->GetTip(), "");
}

// The tip field holds 64 bytes, one of them for the closing zero.
TEST_F(TrayShellCalls, TipKeepsItsFirst63Characters) {
    const struct {
        const char* Label;
        std::string Text;
        std::string Kept;
    } cases[] = {
        {"63 characters fit", std::string(63, 'x'), std::string(63, 'x')},
        {"64 keep 63", std::string(63, 'x') + "y", std::string(63, 'x')},
        {"300 keep 63", std::string(300, 'z'), std::string(63, 'z')},
        {"Russian in code page 1251", "Весы \xB9 1", "Весы \xB9 1"},
        {"case counts", "PONDERANT", "PONDERANT"},
        {"an inner zero ends the text", std::string("ab\0cd", 5), "ab"},
    };
    for (const auto& c : cases) {
        // One icon serves all the cases, so shorter texts are written over the 300-letter one.
        Icon->SetTip(c.Text);
        EXPECT_EQ(Icon->GetTip(), c.Kept) << c.Label;
        // The zero must stand right after the kept text, or the tail of a longer earlier tip would
        // show.
        EXPECT_EQ(Icon->Data().szTip[c.Kept.size()], 0) << c.Label;
    }
}

TEST_F(TrayShellCalls, ValueFollowsThePositionWhileHidden) {
    Icon->SetPosition(29);
    EXPECT_EQ(Icon->GetValue(), 28);
    EXPECT_TRUE(Shell.Calls().empty());
    EXPECT_EQ(Icon->CurrentIcon(), nullptr);  // nothing drawn while hidden
    Icon->SetPosition(101);
    EXPECT_EQ(Icon->GetValue(), 28);  // outside the range: the last value stays
    // A valid position again, so that the pie value below is worked out from 29 and not from the
    // refused 101.
    Icon->SetPosition(29);
    Icon->SetStyle(psPie);
    EXPECT_EQ(Icon->GetValue(), 8 * 13);  // 45 * 0.29 = 13.05
}

// The real shell, not the stand-in: it accepts the 88-byte record.
std::vector<BOOL> RealShellResults;
// Passes the call on and notes the shell's answer. The hook is a plain function with no room for
// context, so the answers go into a global.
BOOL WINAPI RealShellRecordingResult(DWORD message, PNOTIFYICONDATAA data) {
    const BOOL result = Shell_NotifyIconA(message, data);
    RealShellResults.push_back(result);
    return result;
}

TEST(TrayRealShell, AcceptsTheFirstLayoutRecord) {
    TTestWindow window;
    // Set before the icon exists, so that all of its calls pass through the recorder.
    SetShellNotifyForTesting(RealShellRecordingResult);
    RealShellResults.clear();
    {
        // The inner scope ends the icon's life before the hook is removed and the answers are
        // read. It is already hidden by then, so its destructor adds no fourth answer.
        TProgressTrayIcon icon(window.Get());
        icon.SetTip("Ponderant");
        icon.SetVisible(true);
        icon.SetPosition(50);
        icon.SetVisible(false);
    }
    SetShellNotifyForTesting(nullptr);
    EXPECT_EQ(RealShellResults, (std::vector<BOOL>{TRUE, TRUE, TRUE}));  // add, modify, delete
}

}  // namespace
