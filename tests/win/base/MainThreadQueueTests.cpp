// The main-thread queue on its own, this thread playing the host's main thread: posted calls
// run in order and are forgotten by owner, and a serving wait inside a queued call still runs
// the calls queued behind it (a close inside a handler waits so for a thread whose handler
// is queued).
#include <gtest/gtest.h>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include "MainThreadQueue.h"
#include "Owners.h"

namespace {

constexpr DWORD Generous = 10000;  // ms

class TWorker {
public:
    explicit TWorker(std::function<void()> body) : Body(std::move(body)) {
        Handle.Reset(CreateThread(nullptr, 0, &TWorker::Proc, this, 0, nullptr));
    }
    ~TWorker() { Join(); }
    bool Join() { return !Handle || WaitForSingleObject(Handle.Get(), Generous) == WAIT_OBJECT_0; }
    HANDLE Get() const { return Handle.Get(); }

private:
    static DWORD WINAPI Proc(void* self) {
        static_cast<TWorker*>(self)->Body();
        return 0;
    }
    std::function<void()> Body;
    TUniqueHandle Handle;
};

TUniqueHandle MakeEvent(bool manual) { return TUniqueHandle(CreateEventA(nullptr, manual, FALSE, nullptr)); }

class MainThreadQueueTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(MainThreadQueue::Ready());
        MainThreadQueue::CheckSynchronize();  // nothing left from another test
    }
};

}  // namespace

TEST_F(MainThreadQueueTest, PostedCallsRunInOrder_AndForgetDropsOnlyItsOwners) {
    std::string ran;
    const int kept = 0, dropped = 0;
    TWorker worker([&] {
        EXPECT_TRUE(MainThreadQueue::Post(&kept, [&] { ran += 'a'; }));
        EXPECT_TRUE(MainThreadQueue::Post(&dropped, [&] { ran += 'x'; }));
        EXPECT_TRUE(MainThreadQueue::Post(&kept, [&] { ran += 'b'; }));
        EXPECT_TRUE(MainThreadQueue::Post(&dropped, [&] { throw 1; }));  // what it throws is dropped
        EXPECT_TRUE(MainThreadQueue::Post(&kept, [&] { ran += 'c'; }));
    });
    ASSERT_TRUE(worker.Join());
    MainThreadQueue::Forget(&dropped);
    EXPECT_TRUE(MainThreadQueue::CheckSynchronize());
    EXPECT_EQ(ran, "abc");
    EXPECT_FALSE(MainThreadQueue::CheckSynchronize());
}

TEST_F(MainThreadQueueTest, AServingWaitInsideACall_RunsTheCallsQueuedBehindIt) {
    TUniqueHandle secondRan = MakeEvent(true), firstDone = MakeEvent(true), secondDone = MakeEvent(true);
    std::atomic<int> queued{0};
    DWORD inner = WAIT_FAILED;
    // The first call waits, serving the queue, for what the second call does.
    TWorker first([&] {
        ++queued;
        MainThreadQueue::Synchronize([&] { inner = MainThreadQueue::WaitServingQueue(secondRan.Get(), Generous); },
                                     firstDone.Get());
    });
    // The queue gives no sight of what it holds: generous pauses put the first call before the
    // second and both in the queue before the main thread looks. Either order passes where the
    // queue is sound; only the order asked here shows a serving wait that misses the second.
    while (queued.load() < 1) Sleep(1);
    Sleep(100);
    TWorker second([&] {
        ++queued;
        MainThreadQueue::Synchronize([&] { SetEvent(secondRan.Get()); }, secondDone.Get());
    });
    while (queued.load() < 2) Sleep(1);
    Sleep(100);
    const DWORD begun = GetTickCount();
    // Served here as the host's loop would: the first call runs, and inside it the second.
    EXPECT_EQ(MainThreadQueue::WaitServingQueue(first.Get(), Generous), WAIT_OBJECT_0);
    EXPECT_EQ(inner, DWORD(WAIT_OBJECT_0)) << "the call queued behind was not run by the inner wait";
    EXPECT_LT(GetTickCount() - begun, Generous / 2);
    EXPECT_TRUE(second.Join());
}
