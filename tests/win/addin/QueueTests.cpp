// The exchange thread's completion reaches the host's main thread only through the wake-up
// message on the main frame: the component's replacement procedure runs the queued call from
// the host's own message loop. A port with no scale behind it (a pseudo-terminal master whose
// other side nobody holds) makes every exchange fail, which is a queued call like any other.
#include "AddinSupport.h"

namespace {

constexpr DWORD EventTimeout = 10000;

}  // namespace

class QueueTest : public AddinTest {
protected:
    // Opening answers 1 although no scale is there: the silence shows later, when an exchange
    // fails. Each test therefore begins with an open port and no operation started.
    void SetUp() override {
        AddinTest::SetUp();
        ASSERT_TRUE(SilentPortLinked) << "COM" << SilentPort << " could not be pointed at /dev/ptmx";
        C = Create();
        ASSERT_TRUE(C);
        ASSERT_EQ(C->Call(L"ОткрытьПорт", {VInt(SilentPort)}).Int(), 1);
    }
    // Runs even when SetUp stopped at an assertion, hence the null check. The port is closed and
    // the component let go before the base class takes down what they use.
    void TearDown() override {
        if (C) C->CallProc(L"ЗакрытьПорт");
        C.reset();
        AddinTest::TearDown();
    }
    std::unique_ptr<TComponent> C;
};

TEST_F(QueueTest, FailedExchange_EndsThroughTheWakeUpMessage_InTheHostsLoop) {
    ASSERT_EQ(C->Call(L"ПолучитьТекущийВес").Int(), 1);
    // No messages have been handled since the call, so even an exchange that has already failed
    // must not have reported yet.
    EXPECT_TRUE(Host.Events().empty()) << "the completion ran without the host's loop";

    std::optional<THostEvent> e = Host.WaitForEvent(L"GetCurrentWeightEnd", EventTimeout);
    ASSERT_TRUE(e) << "no event: the queued call never ran; wake-ups seen " << Host.FrameMessages(WM_NULL).size();
    EXPECT_EQ(e->Source, L"Ponderant");
    // A failed exchange still ends with its usual event; -1 as the data is what tells the failure.
    EXPECT_EQ(e->Data, L"-1");
    EXPECT_FALSE(Host.FrameMessages(WM_NULL).empty()) << "the wake-up message was not passed on";
    EXPECT_EQ(Host.FrameMessages(WM_USER + 133).size(), 1u) << "the save-window message was not passed on";
    // One completion, one call to the host: a repeated wake-up must not run it twice.
    EXPECT_EQ(Host.EventCalls().size(), 1u);
    EXPECT_TRUE(Host.Errors().empty());
}

TEST_F(QueueTest, MethodCalledFromTheEventHandler_IsRefusedInsideTheCall_AcceptedAfterIt) {
    struct TCase {
        const char* Label;
        TEventDelivery Delivery;
        LONG Expected;
    };
    const TCase cases[] = {
        {"handler inside ExternalEvent: the operation is still pending", TEventDelivery::DuringCall, 0},
        {"handler after ExternalEvent: the operation has ended", TEventDelivery::AfterCall, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        Host.ClearRecords();
        Host.Options().Delivery = c.Delivery;
        // No case expects -1, so a handler that never ran fails the comparison below.
        LONG fromHandler = -1;
        // The handler starts a second operation from within the first one's event and keeps the
        // first answer: 0 while ExternalEvent is still running, 1 once it has returned.
        Host.Options().OnEvent = [&](const THostEvent& e) {
            if (e.Name == L"GetKeysEnd" && fromHandler == -1) fromHandler = C->Call(L"ПолучитьТекущийВес").Int();
        };
        ASSERT_EQ(C->Call(L"ПолучитьПараметрыКлавиатуры").Int(), 1);
        std::optional<THostEvent> e = Host.WaitForEvent(L"GetKeysEnd", EventTimeout);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->DuringCall, c.Delivery == TEventDelivery::DuringCall);
        EXPECT_EQ(fromHandler, c.Expected);
        // An accepted call has started an exchange of its own, whose end must arrive as well.
        if (c.Expected == 1) {
            EXPECT_TRUE(Host.WaitForEvent(L"GetCurrentWeightEnd", EventTimeout));
        }
        EXPECT_TRUE(Host.Errors().empty());
    }
}

TEST_F(QueueTest, FailingHostEvent_DoesNotWedgeTheComponent) {
    Host.Options().ExternalEventAnswer = E_FAIL;
    ASSERT_EQ(C->Call(L"ПолучитьТекущийВес").Int(), 1);
    // Waits for the host to be called, not for a delivered event, since the host is answering
    // E_FAIL at this point.
    ASSERT_TRUE(Host.WaitUntil([&] { return !Host.EventCalls().empty(); }, EventTimeout));
    Host.Options().ExternalEventAnswer = S_OK;
    // A pending operation would make this 0, as in the test above; 1 shows that the failed event
    // still ended the first one.
    EXPECT_EQ(C->Call(L"ПолучитьТекущийВес").Int(), 1) << "the operation stayed pending after a failing host";
    EXPECT_TRUE(Host.WaitForEvent(L"GetCurrentWeightEnd", EventTimeout));
}
