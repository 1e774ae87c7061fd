// A close whose wait for the exchange thread fails (the system refuses the wait itself): the
// close cannot know that the thread has ended, so it frees neither the thread nor the port the
// thread still uses, and ends the operation itself with its one event. The exchange under way
// runs out on its own and from then on touches nothing of the component's: no second event and
// no write into the goods list the script has cleared meanwhile (WINEDEBUG=warn+heap shows it).
// The thread then lets go of the device, and the port opens again and works. The failure comes
// from a seam in the component's import table (ImportSeam.h), on the main thread only: the
// exchange thread's own waits go through.
#include <windows.h>
#include <shellapi.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include "ImportSeam.h"
#include "OperationHarness.h"
#include "ShellStandIn.h"

namespace {

void* RealWaitForMultiple = nullptr;
DWORD MainThread = 0;
std::atomic<bool> FailMainThreadWaits{false};
std::atomic<int> FailedWaits{0};

DWORD WINAPI FailingWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL all, DWORD ms) {
    if (FailMainThreadWaits && GetCurrentThreadId() == MainThread) {
        ++FailedWaits;
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    return reinterpret_cast<decltype(&WaitForMultipleObjects)>(RealWaitForMultiple)(count, handles, all, ms);
}

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

class FailedWaitTest : public OperationTest {
protected:
    // ЗакрытьПорт with every main-thread wait of the component failing; it must not hang.
    void CloseWithFailingWait() {
        TImportSeam seam(Host.ComponentModule(), "KERNEL32.dll", "WaitForMultipleObjects",
                         reinterpret_cast<void*>(&FailingWaitForMultipleObjects));
        ASSERT_TRUE(seam.Installed()) << "WaitForMultipleObjects is not imported by the component";
        RealWaitForMultiple = seam.OriginalFunction();
        MainThread = GetCurrentThreadId();
        FailedWaits = 0;
        FailMainThreadWaits = true;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(C->CallProc(L"ЗакрытьПорт"), S_OK);
        FailMainThreadWaits = false;
        EXPECT_LT(MsSince(start), 3000.0) << "the close does not hang on a wait that failed";
        EXPECT_GE(FailedWaits.load(), 1) << "the close waited";
    }
};

TEST_F(FailedWaitTest, ACloseWhoseWaitFails_LeavesTheThreadAndPortAlive_AndThePortWorksAgain) {
    constexpr int Goods = 40;
    Set(L"ФорматЭтикетки", VText(L"B9"));
    Scale().SetWeight(4321);
    Scale().SetInstant(false);  // at line timing, so that the receive is still under way
    ASSERT_EQ(Call(L"ПринятьТовары", {VInt(1), VInt(Goods), VInt(7)}), 1);
    Host.Pump(400);
    ASSERT_TRUE(Host.EventCalls().empty()) << "the receive should still run";

    CloseWithFailingWait();
    ASSERT_EQ(Host.EventCalls().size(), 1u) << "the close ends the operation";
    EXPECT_EQ(Host.EventCalls()[0].Name, L"ReceiveGoodsEnd");
    EXPECT_EQ(Host.EventCalls()[0].Data, L"-1") << "far from its end";
    EXPECT_EQ(C->CallProc(L"Очистить"), S_OK);  // frees the entries the exchange was filling

    // The exchange under way runs out on its own, then the thread ends and lets go of the device.
    EXPECT_TRUE(Host.WaitUntil([&] { return Scale().SlaveOpeners() == 0; }, 10000)) << "the device is let go";
    Host.Pump(1000);
    EXPECT_EQ(Host.EventCalls().size(), 1u) << "and no other event follows";

    Scale().SetInstant(true);
    EXPECT_EQ(Call(L"ОткрытьПорт", {VInt(ScaleCom)}), 1);
    EXPECT_EQ(Run(L"ПолучитьТекущийВес", L"GetCurrentWeightEnd"), L"0");
    EXPECT_EQ(Int(L"ТекущийВес"), 4321);
}

// The thread a failed close left behind still holds the device until its exchange has run out:
// a reopen meanwhile answers 0, as Windows answers for a held port (Wine would let the two share
// the line), and opens nothing. Once that thread has let go, the port opens and works.
TEST_F(FailedWaitTest, AReopenWhileTheLeftThreadHoldsTheDeviceAnswers0_AndOpensOnceItLetsGo) {
    Scale().SetWeight(2468);
    Scale().SetInstant(false);
    // The first exchange's end byte never comes: the thread waits out the silence limit.
    Scale().AddFault(TFaultAction::Silence(TFaultStep::End));
    ASSERT_EQ(Call(L"ПринятьТовары", {VInt(1), VInt(5), VInt(1)}), 1);
    Host.Pump(200);
    ASSERT_TRUE(Host.EventCalls().empty()) << "the receive should still run";
    CloseWithFailingWait();
    ASSERT_EQ(Host.EventCalls().size(), 1u) << "the close ends the operation";
    EXPECT_EQ(Host.EventCalls()[0].Data, L"-1");

    // Open descriptors of the pty's slave in every process (Wine's server holds some too).
    const int held = Scale().SlaveOpeners();
    ASSERT_GE(held, 1) << "the left thread still holds the device";
    EXPECT_EQ(Call(L"ОткрытьПорт", {VInt(ScaleCom)}), 0);
    EXPECT_EQ(Scale().SlaveOpeners(), held) << "the device was not opened a second time";
    EXPECT_EQ(Int(L"НомерПорта"), ScaleCom);
    EXPECT_TRUE(Host.Errors().empty()) << "a held port is not reported, as with another program";
    EXPECT_EQ(Call(L"ПолучитьТекущийВес"), 0) << "the port stays closed";

    EXPECT_TRUE(Host.WaitUntil([&] { return Scale().SlaveOpeners() == 0; }, 10000)) << "the device is let go";
    Scale().SetInstant(true);
    EXPECT_EQ(Call(L"ОткрытьПорт", {VInt(ScaleCom)}), 1);
    EXPECT_EQ(Run(L"ПолучитьТекущийВес", L"GetCurrentWeightEnd"), L"0");
    EXPECT_EQ(Int(L"ТекущийВес"), 2468);
    EXPECT_EQ(Host.EventCalls().size(), 2u) << "no event of the old operation came";
}

// A close whose wait failed never ran the progress post still queued, and dropped it. The port
// must post again all the same: a post it still took for queued would keep the picture of
// every later transfer still.
TEST_F(FailedWaitTest, AfterACloseDroppedAQueuedProgressPost_TheNextTransferStillMovesThePicture) {
    ASSERT_TRUE(InstallShellStandIn(GetModuleHandleA("Bilanco.dll")));
    Scale().SetInstant(false);
    ASSERT_EQ(Call(L"ПринятьТовары", {VInt(1), VInt(40), VInt(1)}), 1);
    // The script holds the main thread while entries come: their progress waits in the queue.
    const DWORD busy = GetTickCount();
    while (GetTickCount() - busy < 400) {
    }
    CloseWithFailingWait();
    EXPECT_EQ(Await(L"ReceiveGoodsEnd", 0), L"-1") << "the close ends the operation";
    EXPECT_TRUE(Host.WaitUntil([&] { return Scale().SlaveOpeners() == 0; }, 10000)) << "the device is let go";
    Scale().SetInstant(true);
    ASSERT_EQ(Call(L"ОткрытьПорт", {VInt(ScaleCom)}), 1);
    ASSERT_EQ(Run(L"ПолучитьТекущийВес", L"GetCurrentWeightEnd"), L"0") << "the line works again";

    const long pictures = PicturesDuringALineRateReceive();
    EXPECT_GE(pictures, 3) << "pictures during the receive: " << pictures;
}
