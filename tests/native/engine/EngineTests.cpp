// The engine on Linux: TExchangeRunner over the POSIX line, as the component runs it over a COM
// port, against the virtual scale on its pty. Each test runs whole exchanges (and transfers with
// their plan and progress) and checks what the scale holds and what came back.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "CommandTable.h"
#include "ExchangeRunner.h"
#include "PosixSerialLine.h"
#include "ScaleRecords.h"
#include "ScaleWire.h"
#include "TransferPlan.h"
#include "TransferProgress.h"
#include "VirtualScaleClient.h"

namespace {

using NScaleWire::TBytes;
using TClock = std::chrono::steady_clock;

// A trace sink that is switched off: On() answers false and the record methods are empty, so the
// runner can call any of them without effect.
class TNoTrace : public ITraceSink {
public:
    bool On() const override { return false; }
    void RecordSent(const uint8_t*, uint32_t, uint8_t) override {}
    void RecordReceived(const uint8_t*, uint32_t) override {}
    void RecordExchangeBegins(uint8_t, uint8_t, uint8_t, uint16_t) override {}
    void RecordExchangeEnds(uint8_t, uint8_t) override {}
};

// What the exchange thread keeps for the main thread: the chain's steps and the ends.
class TOwner : public IRunnerOwner {
public:
    // With this constant answer, a run here ends by completing or failing, never because its owner
    // asked it to stop.
    bool Stopping() const override { return false; }
    void Started() override {}
    // Keeps only the step and ignores the flag and the request. Steps pile up across runs, so a
    // test that counts them must reset Report between runs.
    void StepCompleted(const TChainStep& step, bool, const TExchangeRequest&) override { Report.Steps.push_back(step); }
    void ExchangeEnded(const TExchangeEnd&) override { ++Ends; }
    void ProgressDue() override { ++Progress; }
    TChainReport Report;
    int Ends = 0;
    int Progress = 0;
};

// Test bytes that rise by 7 from the seed, wrapping at 256. With seed 3 they begin 0xFF, 10, 13,
// 24: positions 0 and 2 are overwritten after the loop. n must be at least 1, because the first
// byte is written unconditionally.
TBytes Pattern(size_t n, uint8_t seed) {
    TBytes bytes(n);
    // No zero byte: a sent line ends at its first one, as the component's lines do.
    for (size_t i = 0; i < n; ++i) bytes[i] = uint8_t(seed + i * 7) ? uint8_t(seed + i * 7) : 1;
    bytes[0] = 0xFF;  // bytes a tty could take for its own: raw mode must keep them
    if (n > 2) bytes[2] = '\r';
    return bytes;
}

class TEngineTest : public ::testing::Test {
protected:
    // The order matters: the scale must be up before its pty can be opened, and the line must be
    // configured before the runner gets it. A failed ASSERT here also keeps the test body from
    // running.
    void SetUp() override {
        NVirtualScaleClient::TLaunchOptions options = NScaleWire::PtyScaleOptions(VIRTUAL_SCALE_PROGRAM);
        options.ScaleNumbers = {1};
        Scale = std::make_unique<NVirtualScaleClient::TVirtualScale>(options);
        TLineResult opened;
        Line = OpenPosixSerialLine(Scale->PtyPath(), opened);
        ASSERT_TRUE(Line) << "errno " << opened.SystemError;
        ASSERT_TRUE(Line->SetLineState());
        // As the port leaves a line that takes mark and space: resting on space.
        ASSERT_TRUE(Line->SetParity(TSerialParity::Space));
        // The ninth-bit state and the parity handed to the runner must agree with the space parity
        // just set on the line, or the runner would start from a wrong idea of it.
        NinthBit.Reset(TNinthBitMode::MarkSpace, TNinthBitLearnt::DriverTook, false);
        Runner = std::make_unique<TExchangeRunner>(*Line, TSerialParity::Space, SystemLineClock(), Trace, NinthBit);
    }

    // Runs one exchange with scale number 1. An empty write leaves the record unset, which is how
    // the read commands are run.
    TRunOutcome Run(uint8_t command, const TBytes& write = {}) {
        TScaleExchange exchange;
        exchange.Request.ScaleNumber = 1;
        exchange.Request.Command = command;
        if (!write.empty()) exchange.Record = TRecordBytes::Of(write.data(), uint32_t(write.size()));
        return Runner->Run(std::move(exchange), Owner);
    }

    // The first request and record come from the plan, and the exchange owns a copy of it as its
    // chain, so the caller's plan stays usable after the run.
    TRunOutcome RunPlan(const TTransferPlan& plan) {
        TScaleExchange exchange;
        exchange.Request = plan.First();
        exchange.Record = plan.FirstRecord();
        exchange.Chain = std::make_unique<TTransferPlan>(plan);
        return Runner->Run(std::move(exchange), Owner);
    }

    // Members are destroyed in reverse order, so the runner goes first, then what it was built on,
    // and the scale last. Keep Runner below the line, trace and ninth-bit state.
    std::unique_ptr<NVirtualScaleClient::TVirtualScale> Scale;
    std::unique_ptr<ISerialLine> Line;
    TNoTrace Trace;
    TNinthBitState NinthBit;
    TOwner Owner;
    std::unique_ptr<TExchangeRunner> Runner;
};

TEST_F(TEngineTest, WeightRead_AndEachSingleRecordBothWays) {
    // Three different bytes, so a wrong byte order would show: reversed, the weight would read
    // 0x0C0B0A.
    Scale->SetWeight(0x0A0B0C);
    const TRunOutcome weight = Run(cmdGetWeight);
    ASSERT_TRUE(weight.Complete) << int(weight.End.Cause);
    ASSERT_EQ(weight.Received.Length, 3);
    TWeightData data{};
    weight.Received.CopyTo(&data, sizeof(data));
    EXPECT_EQ(data.Weight.Get(), 0x0A0B0Cu);

    const TBytes params = Pattern(sizeof(TLabelParams), 3);
    ASSERT_TRUE(Run(cmdSetLabelParams, params).Complete);
    // Checked in the scale itself before reading back, so a fault in writing is told apart from
    // one in reading.
    EXPECT_EQ(Scale->LabelParams(), params);
    const TRunOutcome back = Run(cmdGetLabelParams);
    ASSERT_TRUE(back.Complete);
    EXPECT_EQ(TBytes(back.Received.Bytes, back.Received.Bytes + back.Received.Length), params);
}

TEST_F(TEngineTest, ReceiveAndSendOfGoods_ThroughThePlan_AreByteExact) {
    constexpr uint16_t First = 40, Count = 12;
    constexpr uint8_t Lines = 2;
    for (uint16_t n = First; n < First + Count; ++n) {
        Scale->SetGoodsMain(n, Pattern(sizeof(TGoodsData), uint8_t(n)));
        for (int line = 1; line <= Lines; ++line) Scale->SetGoodsLine(n, line, Pattern(InfoLineWidth, uint8_t(n + line)));
    }
    // Covers goods 40 to 51, each with a main record and two lines.
    const TTransferPlan receive = TTransferPlan::Receive(1, partMain | partLines, Lines, First, Count);
    TTransferProgress progress;
    progress.Begin(TTransferDirection::Receive, Lines, First, Count, receive.First());
    const TRunOutcome received = RunPlan(receive);
    ASSERT_TRUE(received.Complete) << int(received.End.Cause);
    TGoodsList list;
    // The run only collects steps in the owner's report; the entries appear in the list when the
    // progress applies that report.
    progress.Apply(Owner.Report, list);
    ASSERT_EQ(list.size(), size_t(Count));
    EXPECT_GE(Owner.Progress, 1) << "a chain of 12 entries tells of its progress";
    for (const auto& entry : list) {
        SCOPED_TRACE(entry->Number);
        const TBytes main(reinterpret_cast<const uint8_t*>(&entry->Main),
                          reinterpret_cast<const uint8_t*>(&entry->Main) + sizeof(TGoodsData));
        EXPECT_EQ(main, Scale->GoodsMain(entry->Number));
        ASSERT_EQ(entry->Lines.size(), size_t(Lines));
        EXPECT_EQ(TBytes(entry->Lines[1].begin(), entry->Lines[1].end()), Scale->GoodsLine(entry->Number, 2));
    }

    // Sent back to other numbers: the scale then holds the same records there.
    for (auto& entry : list) entry->Number = uint16_t(entry->Number + 100);
    // Without this reset the steps of the receive would be counted along with those of the send.
    Owner.Report = TChainReport{};
    const TRunOutcome sent = RunPlan(TTransferPlan::Send(1, partMain | partLines, Lines, list));
    ASSERT_TRUE(sent.Complete) << int(sent.End.Cause);
    // One step for each record sent: 12 entries of one main record and two lines make 36.
    EXPECT_EQ(Owner.Report.Steps.size(), size_t(Count) * (1 + Lines));
    for (uint16_t n = First; n < First + Count; ++n) {
        EXPECT_EQ(Scale->GoodsMain(n + 100), Scale->GoodsMain(n)) << n;
        EXPECT_EQ(Scale->GoodsLine(n + 100, 1), Scale->GoodsLine(n, 1)) << n;
    }
}

TEST_F(TEngineTest, SilentScaleFailsAfterTheSilenceLimit_AndTheNextExchangeWorks) {
    // Run still addresses number 1, so nothing answers the address and the exchange ends in its
    // first wait.
    Scale->SetScaleNumber(2);
    const TClock::time_point start = TClock::now();
    const TRunOutcome silent = Run(cmdGetWeight);
    const double ms = std::chrono::duration<double, std::milli>(TClock::now() - start).count();
    EXPECT_FALSE(silent.Complete);
    EXPECT_EQ(silent.End.Cause, TExchangeCause::Silence);
    EXPECT_EQ(silent.End.Step, TExchangeState::AwaitAddressAck);
    // The lower bound catches a runner that gives up early, the upper one a runner that waits far
    // too long.
    EXPECT_GE(ms, 790.0);
    EXPECT_LT(ms, 2000.0);
    // The same runner and line are used again, so a failed exchange must leave both fit for the
    // next one.
    Scale->SetScaleNumber(1);
    EXPECT_TRUE(Run(cmdGetWeight).Complete);
}

TEST_F(TEngineTest, UnpluggedScaleEndsTheExchangeOnTime_WithTheSystemsError) {
    Scale->Unplug();
    const TClock::time_point start = TClock::now();
    const TRunOutcome unplugged = Run(cmdGetKeys);
    const double ms = std::chrono::duration<double, std::milli>(TClock::now() - start).count();
    EXPECT_FALSE(unplugged.Complete);
    // A system error sets a vanished device apart from a scale that is merely silent.
    EXPECT_NE(unplugged.End.SystemError, 0u);
    EXPECT_LT(ms, 2000.0) << "no hang on a vanished device";
    EXPECT_EQ(unplugged.Received.Length, 0);
}

}  // namespace
