// The component's replacement window procedure on the host's main frame: installed once per
// process, and every message passed on to the host's own procedure unchanged.
#include "AddinSupport.h"

namespace {

// Reads with the A call throughout. Windows may answer the A and W forms with different values for
// one procedure, and the tests compare these values directly.
WNDPROC FrameProcNow(HWND frame) { return reinterpret_cast<WNDPROC>(GetWindowLongPtrA(frame, GWLP_WNDPROC)); }

}  // namespace

using WindowProcTest = AddinTest;

// Follows the frame's procedure through the components' lives. The value seen after the first
// creation is the reference for the second component, for the time after both are gone and for a
// third. A different value at any of these points would mean that the procedure was replaced again
// or taken off.
TEST_F(WindowProcTest, SecondComponent_LeavesTheFirstReplacementInPlace_ForTheProcess) {
    auto first = Create();
    ASSERT_TRUE(first);
    const WNDPROC afterFirst = FrameProcNow(Host.MainFrame());
    EXPECT_NE(afterFirst, THost::FrameProcedure()) << "Init put no procedure of its own on the frame";

    auto second = Create();
    ASSERT_TRUE(second);
    EXPECT_EQ(FrameProcNow(Host.MainFrame()), afterFirst);

    // From the next line until the third creation this test holds no component, yet the
    // replacement must still be on the frame.
    second.reset();
    first.reset();
    EXPECT_EQ(FrameProcNow(Host.MainFrame()), afterFirst) << "the replacement stays after Done";
    auto third = Create();
    ASSERT_TRUE(third);
    EXPECT_EQ(FrameProcNow(Host.MainFrame()), afterFirst);
}

// Sends and then posts each message while two components live. A second layer of replacement could
// show up as a doubled record.
TEST_F(WindowProcTest, EveryMessage_ReachesTheHostProcedureOnceAndUnchanged_ItsResultComesBack) {
    auto first = Create();
    auto second = Create();  // two components: still one pass through the replacement
    ASSERT_TRUE(first && second);
    struct TCase {
        const char* Label;
        UINT Message;
        WPARAM WParam;
        LPARAM LParam;
        LRESULT Answer;
    };
    const TCase cases[] = {
        {"an application message", WM_APP + 7, 0x1234, 0x5678, 0x4242},
        {"a user message with all bits set", WM_USER + 1, ~WPARAM(0), -1, -5},
        {"WM_NULL, the wake-up message", WM_NULL, 11, 22, 0x55},
        {"1157, the save-window message", WM_USER + 133, 33, 44, 0x66},
        {"1158, its neighbour", WM_USER + 134, 0, 0, 7},
        {"a system message", WM_GETICON, ICON_SMALL, 0, 0x1111},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        // Clearing the records for each case makes the counts exact: 1 after the send, 2 after the
        // post.
        Host.ClearRecords();
        Host.SetFrameAnswer(c.Message, c.Answer);
        // SendMessageA returns what the window procedure answered, so this is where the result is
        // checked. A posted message has no result to return, and for it only the arrival and the
        // parameters are compared.
        EXPECT_EQ(SendMessageA(Host.MainFrame(), c.Message, c.WParam, c.LParam), c.Answer);
        std::vector<TFrameMessage> seen = Host.FrameMessages(c.Message);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].WParam, c.WParam);
        EXPECT_EQ(seen[0].LParam, c.LParam);

        // Posted through the host's message loop, as the component's own messages come.
        ASSERT_TRUE(PostMessageA(Host.MainFrame(), c.Message, c.WParam, c.LParam));
        Host.PumpPending();
        seen = Host.FrameMessages(c.Message);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[1].WParam, c.WParam);
        EXPECT_EQ(seen[1].LParam, c.LParam);
    }
}

// WM_NULL serves as a wake-up, so one with nothing queued must raise no event and no error. All 20
// still have to reach the host's procedure.
TEST_F(WindowProcTest, WakeUpWithAnEmptyQueue_RunsNothing_IsPassedOn) {
    auto c = Create();
    ASSERT_TRUE(c);
    for (int i = 0; i < 20; ++i)
        PostMessageA(Host.MainFrame(), WM_NULL, 0, 0);
    Host.PumpPending();
    EXPECT_EQ(Host.FrameMessages(WM_NULL).size(), 20u);
    EXPECT_TRUE(Host.Events().empty());
    EXPECT_TRUE(Host.Errors().empty());
}
