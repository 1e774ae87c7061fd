// Opening, closing and reopening the port; closing while an exchange runs.
#include <gtest/gtest.h>
#include "MainThreadPump.h"
#include "PortHarness.h"
#include "ScaleRecords.h"
#include "CommandTable.h"

namespace {

constexpr int Com = 11;
constexpr int OtherCom = 13;
constexpr int MissingCom = 19;  // never linked

TEST(PortLifecycle, OpeningAMissingPortRaisesWithItsPath) {
    for (int number : {MissingCom, 0}) {
        TScaleComPort port;
        try {
            port.Open(number);
            ADD_FAILURE() << "opened COM" << number;
        } catch (const EScaleComPort& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open port '\\\\.\\COM" + std::to_string(number) + "'");
        }
        EXPECT_FALSE(port.Active());
    }
}

TEST(PortLifecycle, StartOnAClosedPortRaisesPortNotOpen) {
    TScaleComPort port;
    uint8_t weight[3];
    try {
        (void)weight;
        port.StartExchange(TScaleExchange());
        ADD_FAILURE() << "started on a closed port";
    } catch (const EScaleComPort& e) {
        EXPECT_EQ(std::string(e.what()), "Port not open");
    }
    port.Close();  // closing a closed port does nothing
    EXPECT_FALSE(port.Active());
}

TEST(PortLifecycle, OpensClosesAndOpensAgainOnAnotherNumber) {
    ScaleOn(Com).SetWeight(0x010203);
    ScaleOn(OtherCom).SetWeight(0x0A0B0C);
    TPortHarness h;
    const struct {
        int Com;
        TBytes Weight;
    } steps[] = {{Com, {3, 2, 1}}, {Com, {3, 2, 1}}, {OtherCom, {0x0C, 0x0B, 0x0A}}, {Com, {3, 2, 1}}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Com);
        ScaleOn(step.Com);
        h.Open(step.Com);
        ASSERT_TRUE(h.Port.Active());
        TWeightData weight{};
        const TRunResult r = h.Run(cmdGetWeight, 0, 0, &weight);
        EXPECT_EQ(r.Completions, 1);
        EXPECT_EQ(TBytes(weight.Weight.Bytes, weight.Weight.Bytes + 3), step.Weight);
        h.Port.Close();
        EXPECT_FALSE(h.Port.Active());
    }
}

TEST(PortLifecycle, OpenOnAnOpenPortKeepsTheOldDevice) {
    ScaleOn(Com).SetWeight(7);
    TPortHarness h;
    h.Open(Com);
    h.Port.Open(MissingCom);  // nothing happens
    EXPECT_EQ(h.Port.PortNumber(), MissingCom) << "the number asked last";
    TWeightData weight{};
    EXPECT_EQ(h.Run(cmdGetWeight, 0, 0, &weight).Completions, 1);
    EXPECT_EQ(weight.Weight.Get(), 7u);
}

TEST(PortLifecycle, DestroyingAnOpenPortClosesIt) {
    ScaleOn(Com);
    {
        TPortHarness h;
        h.Open(Com);
    }
    TPortHarness again;  // exclusive open: only possible if the first one let go
    again.Open(Com);
    EXPECT_TRUE(again.Port.Active());
}

// A device is one port's while it is open, as Windows keeps a serial port to one opener, also
// where the system would let a second one in (Wine): the second is refused without touching it.
TEST(PortLifecycle, ASecondPortOnAnOpenDeviceIsRefusedUntilTheFirstCloses) {
    ScaleOn(Com).SetWeight(9);
    ScaleOn(OtherCom);
    TPortHarness first;
    first.Open(Com);
    TScaleComPort second;
    EXPECT_THROW(second.Open(Com), EScaleComPort);
    EXPECT_FALSE(second.Active());
    EXPECT_EQ(second.OpenError(), DWORD(ERROR_ACCESS_DENIED));
    TScaleComPort other;  // another device opens meanwhile
    other.Open(OtherCom);
    EXPECT_TRUE(other.Active());
    TWeightData weight{};
    EXPECT_EQ(first.Run(cmdGetWeight, 0, 0, &weight).Completions, 1) << "the first keeps its line";
    EXPECT_EQ(weight.Weight.Get(), 9u);
    first.Port.Close();
    second.Open(Com);
    EXPECT_TRUE(second.Active());
    EXPECT_EQ(second.OpenError(), 0u);
}

// Close waits for the exchange under way and runs its handler first.
TEST(PortLifecycle, CloseDuringAnExchangeRunsItsHandlerFirst) {
    const struct {
        const char* Label;
        TFaultAction Fault;
        int Completions, Failures;
    } cases[] = {
        {"EndComesLate", TFaultAction::Delay(TFaultStep::End, 400), 1, 0},
        {"ScaleFallsSilent", TFaultAction::Silence(TFaultStep::CommandAck), 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        TVirtualScale& scale = ScaleOn(Com);
        scale.AddFault(c.Fault);
        TPortHarness h;
        h.Open(Com);
        TKeyTable keys{};
        ASSERT_TRUE(h.Port.StartExchange(h.Exchange(cmdGetKeys, 0, 0, &keys)));
        const DWORD start = GetTickCount();
        h.Port.Close();
        const DWORD took = GetTickCount() - start;
        EXPECT_FALSE(h.Port.Active());
        EXPECT_EQ(h.Completions, c.Completions);
        EXPECT_EQ(h.Failures, c.Failures);
        EXPECT_GE(took, 300u);
        EXPECT_LE(took, 3000u);
    }
}

// A stop signalled before the thread took a start wins: no handler, and the thread ends.
TEST(PortLifecycle, CloseRightAfterStartEndsTheThread) {
    TPortHarness h;
    for (int i = 0; i < 5; ++i) {
        ScaleOn(Com);
        h.Open(Com);
        TWeightData weight{};
        ASSERT_TRUE(h.Port.StartExchange(h.Exchange(cmdGetWeight, 0, 0, &weight)));
        h.Port.Close();
        EXPECT_FALSE(h.Port.Active());
        EXPECT_LE(h.Completions + h.Failures, i + 1);  // at most the one handler, never two
    }
}

TEST(PortLifecycle, StartWhileAnExchangeRunsIsRefused) {
    TVirtualScale& scale = ScaleOn(Com);
    // Holds the exchange open long enough for the two refused starts below to meet it.
    scale.AddFault(TFaultAction::Delay(TFaultStep::End, 300));
    TPortHarness h;
    h.Open(Com);
    TKeyTable keys{};
    ASSERT_TRUE(h.Port.StartExchange(h.Exchange(cmdGetKeys, 0, 0, &keys)));
    EXPECT_FALSE(h.Port.StartExchange(h.Exchange(cmdGetKeys, 0, 0, &keys)));  // not taken yet
    // Long enough for the thread to take the start. The 126 key bytes alone need about 144 ms at
    // 9600 baud with 11 bits each, and the end byte is delayed further, so the exchange is still
    // running.
    MainThreadPump::PumpFor(50);
    EXPECT_FALSE(h.Port.StartExchange(h.Exchange(cmdGetKeys, 0, 0, &keys)));  // under way
    ASSERT_TRUE(h.WaitHandlers(1, 5000));
    // The refused starts leave no trace: only the accepted exchange has called a handler.
    EXPECT_EQ(h.Completions, 1);
}

}  // namespace
