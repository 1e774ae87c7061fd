// The device goes away (USB adapter pulled; here the pty's master closes) and comes back.
#include <gtest/gtest.h>
#include "MainThreadPump.h"
#include "PortHarness.h"
#include "ScaleRecords.h"
#include "CommandTable.h"

namespace {

constexpr int Com = 12;

// An empty path means the scale has no line yet. Waiting pumps messages, so the main-thread call
// queue keeps being drained meanwhile.
bool WaitReplugged(TVirtualScale& scale, DWORD timeoutMs) {
    return MainThreadPump::PumpUntil([&] { return !scale.PtyPath().empty(); }, timeoutMs);
}

void ExpectWeightExchangeWorks(TPortHarness& h, TVirtualScale& scale) {
    scale.SetWeight(0x00BEEF);
    TWeightData weight{};
    const TRunResult r = h.Run(cmdGetWeight, 0, 0, &weight);
    EXPECT_EQ(r.Completions, 1);
    EXPECT_EQ(weight.Weight.Get(), 0x00BEEFu);
}

TEST(Unplug, DuringAnExchangeFailsOnTimeWithoutSpinningAndReopens) {
    for (TFaultStep step : {TFaultStep::CommandAck, TFaultStep::Data, TFaultStep::End}) {
        SCOPED_TRACE(int(step));
        TVirtualScale& scale = ScaleOn(Com);
        TPortHarness h;
        h.Open(Com);
        // Nothing in this test calls Replug: the scale comes back by itself, and the test only
        // waits for that below.
        scale.AddFault(TFaultAction::Unplug(step, 1500));
        TKeyTable keys{};
        const double cpuBefore = ProcessCpuMs();
        const TRunResult r = h.Run(cmdGetKeys, 0, 0, &keys);
        const double cpu = ProcessCpuMs() - cpuBefore;
        std::printf("[ measured ] unplug before step %d: OnFailure after %lu ms, process CPU %.0f ms\n", int(step),
                    (unsigned long)r.Ms, cpu);
        EXPECT_EQ(r.Failures, 1);
        EXPECT_EQ(r.Completions, 0);
        EXPECT_GE(r.Ms, 300u);
        EXPECT_LE(r.Ms, 2500u);
        // A spinning thread would burn about as much CPU as time passes. For a failure after 1000
        // ms the limit is 300 ms, where the 50 covers short runs.
        EXPECT_LT(cpu, 0.25 * r.Ms + 50);

        // Idle while the line is gone: no polling.
        const double idleBefore = ProcessCpuMs();
        MainThreadPump::PumpFor(500);
        EXPECT_LT(ProcessCpuMs() - idleBefore, 100.0);

        // The port still counts as open after the failure, and Open on an open port keeps the old
        // device, so it has to be closed before the reopening.
        h.Port.Close();
        ASSERT_TRUE(WaitReplugged(scale, 10000));
        h.Open(Com);
        ExpectWeightExchangeWorks(h, scale);
    }
}

TEST(Unplug, StartOnAPortWhoseDeviceIsGoneFailsAndTheThreadStaysCalm) {
    TVirtualScale& scale = ScaleOn(Com);
    TPortHarness h;
    h.Open(Com);
    scale.Unplug();
    // Gives the port time to meet the loss while idle, before an exchange is started.
    MainThreadPump::PumpFor(100);
    // The second round shows that the port's thread outlived the first failure and still reports
    // an end for a new start.
    for (int i = 0; i < 2; ++i) {
        TWeightData weight{};
        const double cpuBefore = ProcessCpuMs();
        const TRunResult r = h.Run(cmdGetWeight, 0, 0, &weight);
        const double cpu = ProcessCpuMs() - cpuBefore;
        std::printf("[ measured ] start while unplugged: OnFailure after %lu ms, process CPU %.0f ms\n",
                    (unsigned long)r.Ms, cpu);
        EXPECT_EQ(r.Failures, 1);
        EXPECT_LE(r.Ms, 2500u);
        EXPECT_LT(cpu, 0.25 * r.Ms + 50);
    }
    h.Port.Close();
    scale.Replug();
    ASSERT_TRUE(WaitReplugged(scale, 10000));
    h.Open(Com);
    ExpectWeightExchangeWorks(h, scale);
}

}  // namespace
