// The script layer: RunUntilEvent starts an operation and waits for its own component's end event,
// ticking between slices of the wait; a refused start is not waited for; a time-out ends the wait
// without an event; Информация goes out and comes back through the host's lists; TScript notes
// every call the host's interface refused.
#include <algorithm>
#include "ComponentTest.h"
#include "ScriptSupport.h"

namespace {

const wchar_t* const Weight = L"ПолучитьТекущийВес";
const wchar_t* const WeightEnd = L"GetCurrentWeightEnd";

}  // namespace

class ScriptTest : public ComponentTest {
protected:
    // A component on the silent line: its exchanges end with "-1" after 800 ms of silence.
    std::unique_ptr<TComponent> OnSilentLine() {
        EXPECT_TRUE(SilentLineLinked) << "COM" << SilentLine << " could not be pointed at /dev/ptmx";
        return NewComponentOnPort(1, SilentLine);
    }
};

TEST_F(ScriptTest, RefusedStart_IsNotWaitedFor) {
    std::unique_ptr<TComponent> c = Create();
    ASSERT_TRUE(c);
    int ticks = 0;
    const TRun run = RunUntilEvent(Host, *c, Weight, WeightEnd, {}, {20000, [&](double) { ++ticks; }, 50});
    EXPECT_TRUE(run.Start.Ok());
    EXPECT_EQ(run.Start.Int(), 0) << "the port is closed";
    EXPECT_FALSE(run.Started());
    EXPECT_FALSE(run.Ended());
    EXPECT_FALSE(run.Succeeded());
    EXPECT_EQ(ticks, 0);
    EXPECT_LT(run.Seconds, 10.0) << "a refused start must not wait out the time-out";
}

TEST_F(ScriptTest, Run_EndsWithItsEvent_TickingMeanwhile) {
    std::unique_ptr<TComponent> c = OnSilentLine();
    ASSERT_TRUE(c);
    std::vector<double> ticks;
    const TRun run =
        RunUntilEvent(Host, *c, Weight, WeightEnd, {}, {20000, [&](double s) { ticks.push_back(s); }, 50});
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.Ended());
    EXPECT_EQ(run.Data(), L"-1");
    EXPECT_FALSE(run.Succeeded());
    EXPECT_EQ(run.End->Connection, &c->Connection());
    // 800 ms of silence at 50 ms a slice: many ticks, in order, none after the end.
    EXPECT_GE(ticks.size(), 2u);
    EXPECT_TRUE(std::is_sorted(ticks.begin(), ticks.end()));
    EXPECT_TRUE(ticks.empty() || ticks.back() <= run.Seconds);
}

TEST_F(ScriptTest, TimeOut_EndsTheWaitWithoutAnEvent) {
    std::unique_ptr<TComponent> c = OnSilentLine();
    ASSERT_TRUE(c);
    // The component cannot end before 800 ms of silence.
    TRunOptions wait;
    wait.TimeoutMs = 200;
    const TRun run = RunUntilEvent(Host, *c, Weight, WeightEnd, {}, wait);
    ASSERT_TRUE(run.Started());
    EXPECT_FALSE(run.Ended());
    EXPECT_EQ(run.Data(), L"");
    // The operation still ends, with its one event, which the next wait takes.
    const std::optional<THostEvent> late = Host.WaitForEvent(WeightEnd, 20000, &c->Connection());
    ASSERT_TRUE(late);
    EXPECT_EQ(late->Data, L"-1");
}

TEST_F(ScriptTest, Run_TakesOnlyItsOwnComponentsEvent) {
    std::unique_ptr<TComponent> c = OnSilentLine();
    std::unique_ptr<TComponent> other = Create();
    ASSERT_TRUE(c && other);
    bool sent = false;
    auto sendOthers = [&](double) {
        if (sent) return;
        sent = true;
        TBstr source(L"Ponderant"), name(WeightEnd), data(L"other");
        static_cast<IAsyncEvent&>(other->Connection()).ExternalEvent(source.Get(), name.Get(), data.Get());
    };
    const TRun run = RunUntilEvent(Host, *c, Weight, WeightEnd, {}, {20000, sendOthers, 50});
    ASSERT_TRUE(sent);
    ASSERT_TRUE(run.Ended());
    EXPECT_EQ(run.Data(), L"-1") << "the other component's event is not this run's end";
    const std::optional<THostEvent> others = Host.WaitForEvent(WeightEnd, 0, &other->Connection());
    ASSERT_TRUE(others);
    EXPECT_EQ(others->Data, L"other");
}

TEST_F(ScriptTest, Information_GoesOutAndComesBackThroughHostLists) {
    std::unique_ptr<TComponent> c = Create();
    ASSERT_TRUE(c);
    EXPECT_EQ(KeptLineCount(Host, *c), std::optional<size_t>(0)) << "no label format: no information lines";
    ASSERT_EQ(c->Set(L"ФорматЭтикетки", VText(L"B40")), S_OK);
    EXPECT_EQ(KeptLineCount(Host, *c), std::optional<size_t>(2));
    EXPECT_EQ(SetInfo(Host, *c, {L"первая", L"вторая"}), S_OK);
    EXPECT_EQ(InfoOf(Host, *c), (std::optional<std::vector<std::wstring>>({L"первая", L"вторая"})));
}

TEST_F(ScriptTest, Script_NotesEveryRefusedCall) {
    std::unique_ptr<TComponent> c = Create();
    ASSERT_TRUE(c);
    TScript script(Host, *c);
    script.Set(L"НомерВесов", VInt(1));
    EXPECT_EQ(script.Int(L"НомерВесов"), 1);
    EXPECT_TRUE(script.Problems.empty());
    script.Set(L"НетТакогоСвойства", VInt(1));
    EXPECT_EQ(script.Call(L"НетТакогоМетода"), 0);
    const TRun run = script.Run(L"НетТакойОперации", WeightEnd);
    EXPECT_FALSE(run.Started());
    EXPECT_EQ(script.Problems.size(), 3u);
    EXPECT_FALSE(script.Run(Weight, WeightEnd).Started()) << "the port is closed: refused, not a problem";
    EXPECT_EQ(script.Problems.size(), 3u);
}
