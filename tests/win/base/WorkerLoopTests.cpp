// The worker loop on real threads: no wake is lost however the wakers and the loop's sleep
// interleave, a stop is taken only once the wakes before it are served, and a loop destroyed
// without a stop ends its thread before it goes.
#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <vector>
#include "Owners.h"
#include "WorkerLoop.h"

namespace {

constexpr DWORD Generous = 10000;  // ms: far beyond any turn here, however loaded the machine

// Runs body on a thread of its own; the destructor waits for it.
class TTestThread {
public:
    template <class F>
    explicit TTestThread(F body) : Body(std::make_unique<std::function<void()>>(std::move(body))) {
        Handle.Reset(CreateThread(nullptr, 0, &TTestThread::Proc, Body.get(), 0, nullptr));
    }
    ~TTestThread() { Join(); }
    bool Join() { return !Handle || WaitForSingleObject(Handle.Get(), Generous) == WAIT_OBJECT_0; }
    bool Made() const { return Handle.Get() != nullptr; }

private:
    static DWORD WINAPI Proc(void* body) {
        (*static_cast<std::function<void()>*>(body))();
        return 0;
    }
    std::unique_ptr<std::function<void()>> Body;
    TUniqueHandle Handle;
};

TUniqueHandle MakeEvent(bool manual) { return TUniqueHandle(CreateEventA(nullptr, manual, FALSE, nullptr)); }

// A handle of the calling thread that stays valid after it has ended.
HANDLE OwnThreadHandle() {
    HANDLE own = nullptr;
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &own, SYNCHRONIZE, FALSE, 0);
    return own;
}

// A producer publishes a number, wakes its loop and waits until a turn has seen it, so the loop
// goes to sleep between the wakes and every wake meets it at another point of its way to sleep;
// each loop has one producer, so nothing else would wake a loop that missed a wake. Busy
// threads beside them take the processors away at any instruction. A lost wake leaves its
// producer waiting, which the generous limit turns into a failure.
TEST(WorkerLoop, NoWakeIsLostUnderLoad) {
    constexpr int Pairs = 4;
    constexpr int Burners = 4;
    constexpr long Rounds = 20000;
    struct TPair {
        std::atomic<long> Published{0};
        std::atomic<long> Seen{0};
        TUniqueHandle Saw = MakeEvent(false);
        TWorkerLoop Loop{[this] {
            const long now = Published.load();
            if (now == Seen.load()) return;
            Seen.store(now);
            SetEvent(Saw.Get());
        }};
    };
    std::vector<std::unique_ptr<TPair>> pairs;
    for (int p = 0; p < Pairs; ++p) {
        pairs.push_back(std::make_unique<TPair>());
        ASSERT_TRUE(pairs.back()->Loop.Start());
    }

    std::atomic<bool> burning{true};
    std::atomic<int> lost{0};
    {
        std::vector<std::unique_ptr<TTestThread>> threads;
        for (int b = 0; b < Burners; ++b)
            threads.push_back(std::make_unique<TTestThread>([&] {
                while (burning.load()) {}
            }));
        for (int p = 0; p < Pairs; ++p)
            threads.push_back(std::make_unique<TTestThread>([&, p] {
                TPair& pair = *pairs[p];
                for (long round = 1; round <= Rounds && lost.load() == 0; ++round) {
                    pair.Published.store(round);
                    if (!pair.Loop.Wake()) ++lost;
                    while (pair.Seen.load() < round)
                        if (WaitForSingleObject(pair.Saw.Get(), Generous) != WAIT_OBJECT_0) {
                            ++lost;
                            break;
                        }
                }
            }));
        for (size_t t = Burners; t < threads.size(); ++t) EXPECT_TRUE(threads[t]->Join());
        burning.store(false);
    }
    EXPECT_EQ(lost.load(), 0);
    for (int p = 0; p < Pairs; ++p) EXPECT_EQ(pairs[p]->Seen.load(), Rounds) << "loop " << p;

    // A burst with nobody waiting in between: the wakes merge, and WaitServed sees them served.
    TPair& first = *pairs[0];
    for (long round = Rounds + 1; round <= Rounds + 1000; ++round) {
        first.Published.store(round);
        ASSERT_TRUE(first.Loop.Wake());
    }
    ASSERT_TRUE(first.Loop.WaitServed(Generous));
    EXPECT_EQ(first.Seen.load(), Rounds + 1000);
}

// A stop while a turn runs returns at once; the wake that came during the turn is still served,
// by a turn that sees the stop; then the finish runs on the loop's thread, the loop ends and
// wakes no more turns.
TEST(WorkerLoop, StopWhileBusy_ServesTheWakesBeforeItThenEnds) {
    TUniqueHandle entered = MakeEvent(true), release = MakeEvent(true);
    std::atomic<int> turns{0}, published{0}, seen{0};
    std::atomic<bool> sawStop{false};
    std::atomic<int> finishedAfterTurns{-1};
    std::atomic<DWORD> turnThread{0}, finishThread{0};
    TWorkerLoop* self = nullptr;
    TWorkerLoop loop(
        [&] {
            ++turns;
            turnThread.store(GetCurrentThreadId());
            SetEvent(entered.Get());
            WaitForSingleObject(release.Get(), Generous);
            seen.store(published.load());
            sawStop.store(self->Stopping());
        },
        [&] {
            finishedAfterTurns.store(turns.load());
            finishThread.store(GetCurrentThreadId());
        });
    self = &loop;
    ASSERT_TRUE(loop.Start());
    ASSERT_TRUE(loop.Wake());
    ASSERT_EQ(WaitForSingleObject(entered.Get(), Generous), WAIT_OBJECT_0);
    published.store(1);
    ASSERT_TRUE(loop.Wake());  // during the turn: a turn of its own after it

    const DWORD begun = GetTickCount();
    EXPECT_TRUE(loop.Stop());
    EXPECT_LT(GetTickCount() - begun, 1000u) << "Stop waited for the turn";
    EXPECT_TRUE(loop.Running());
    EXPECT_FALSE(loop.Join(nullptr, 50)) << "ended under a turn that still runs";

    SetEvent(release.Get());
    ASSERT_TRUE(loop.Join(nullptr, Generous));
    EXPECT_FALSE(loop.Running());
    EXPECT_EQ(seen.load(), 1) << "the wake before the stop was not served";
    EXPECT_EQ(turns.load(), 2);
    EXPECT_TRUE(sawStop.load());
    EXPECT_EQ(finishedAfterTurns.load(), 2) << "the finish did not run once, after the last turn";
    EXPECT_EQ(finishThread.load(), turnThread.load()) << "the finish ran on another thread";
    EXPECT_FALSE(loop.Wake());
    EXPECT_EQ(turns.load(), 2);
}

// The destructor alone stops the loop, waits for a turn under way and leaves no thread
// behind: for a loop busy in a turn, one asleep, and one never started.
TEST(WorkerLoop, DestroyedWithoutAStop_EndsItsThreadFirst) {
    const struct {
        const char* Label;
        bool Start;
        bool Busy;
    } cases[] = {{"busy in a turn", true, true}, {"asleep", true, false}, {"never started", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        TUniqueHandle entered = MakeEvent(true), release = MakeEvent(true);
        TUniqueHandle loopThread;
        std::atomic<bool> turnOver{false};
        auto loop = std::make_unique<TWorkerLoop>([&] {
            loopThread.Reset(OwnThreadHandle());
            SetEvent(entered.Get());
            WaitForSingleObject(release.Get(), Generous);
            turnOver.store(true);
        });
        if (c.Start) {
            ASSERT_TRUE(loop->Start());
            ASSERT_TRUE(loop->Wake());
            ASSERT_EQ(WaitForSingleObject(entered.Get(), Generous), WAIT_OBJECT_0);
            if (!c.Busy) {
                SetEvent(release.Get());
                ASSERT_TRUE(loop->WaitServed(Generous));
            }
        }
        // Released from another thread a little later: the destructor must wait for it.
        TTestThread releaser([&] {
            Sleep(200);
            SetEvent(release.Get());
        });
        ASSERT_TRUE(releaser.Made());
        loop.reset();
        EXPECT_EQ(turnOver.load(), c.Start) << "the destructor did not wait for the turn";
        if (c.Start) {
            ASSERT_TRUE(loopThread);
            EXPECT_EQ(WaitForSingleObject(loopThread.Get(), 0), WAIT_OBJECT_0) << "its thread outlived it";
        }
    }
}

// Without a thread nothing is promised: the owner is told to do the work itself.
TEST(WorkerLoop, WithoutAThread_WakeAndWaitServedSaySo) {
    std::atomic<int> turns{0};
    TWorkerLoop loop([&] { ++turns; });
    EXPECT_FALSE(loop.Running());
    EXPECT_FALSE(loop.Wake());
    EXPECT_FALSE(loop.WaitServed(0));
    EXPECT_TRUE(loop.Join());
    EXPECT_EQ(turns.load(), 0);
}

}  // namespace
