// A scale that falls silent, answers wrongly or answers in one burst; handlers that misbehave.
#include <gtest/gtest.h>
#include <stdexcept>
#include "MainThreadPump.h"
#include "PortHarness.h"
#include "ScaleRecords.h"
#include "CommandTable.h"

namespace {

// Shared by the whole file: a fault or record set through ScaleOn(Com) meets an exchange only
// because each harness opens this same number.
constexpr int Com = 11;

// Generous: the limit is 800 ms after the last receive event; machines are noisy.
constexpr DWORD SilenceLow = 600;
constexpr DWORD SilenceHigh = 2500;

// Pairs a step with a command whose exchange reaches it. HeaderAck, for one, needs a goods
// command, since a weight read sends no header.
struct TStepCase {
    const char* Label;
    uint8_t Command;
    uint8_t SubCode;
    TFaultStep Step;
};

// End appears three times because the closing byte is reached by different ways: after a record
// received, after a record sent, and after a header plus a record sent.
const TStepCase SilentSteps[] = {
    {"AddressAck", cmdGetWeight, 0, TFaultStep::AddressAck},
    {"CommandAck", cmdGetWeight, 0, TFaultStep::CommandAck},
    {"HeaderAck", cmdReadGoods, subGoodsData, TFaultStep::HeaderAck},
    {"Data", cmdGetKeys, 0, TFaultStep::Data},
    {"EndAfterRead", cmdGetLabelParams, 0, TFaultStep::End},
    {"EndAfterWrite", cmdSetLabelParams, 0, TFaultStep::End},
    {"EndAfterGoodsWrite", cmdWriteGoods, 7, TFaultStep::End},
};

// After a failure the line works again: the next start purges what is left over.
void ExpectNextExchangeWorks(TPortHarness& h) {
    // Three different non-zero bytes, sent low byte first as 56 34 12, so a leftover or shifted
    // byte from the failed exchange would change the value read.
    ScaleOn(Com).SetWeight(0x123456);
    TWeightData weight{};
    const TRunResult r = h.Run(cmdGetWeight, 0, 0, &weight);
    EXPECT_EQ(r.Completions, 1);
    EXPECT_EQ(weight.Weight.Get(), 0x123456u);
}

// One port serves all the cases, so each failure must leave it usable for the next. The fault has
// to be spent by the exchange it breaks, or the follow-up weight read would fail too.
TEST(ExchangeFaults, SilenceAtEachStepFailsAfterTheLimit) {
    ScaleOn(Com);
    TPortHarness h;
    h.Open(Com);
    for (const TStepCase& c : SilentSteps) {
        SCOPED_TRACE(c.Label);
        ScaleOn(Com).AddFault(TFaultAction::Silence(c.Step));
        // 126 bytes hold a key table, the longest record length used in this file; one zeroed
        // buffer serves the read and the write commands alike.
        uint8_t record[126] = {};
        const TRunResult r = h.Run(c.Command, c.SubCode, 5, record);
        EXPECT_EQ(r.Failures, 1);
        EXPECT_EQ(r.Completions, 0);
        // The lower bound tells a real timeout from an early error: a failure after 50 ms, say,
        // would mean the silence was not waited out.
        EXPECT_GE(r.Ms, SilenceLow);
        EXPECT_LE(r.Ms, SilenceHigh);
        std::printf("[ measured ] silence at %s: OnFailure after %lu ms\n", c.Label, (unsigned long)r.Ms);
        ExpectNextExchangeWorks(h);
    }
}

TEST(ExchangeFaults, RecordCutShortFailsAndKeepsWhatCame) {
    TVirtualScale& scale = ScaleOn(Com);
    TBytes goods(61);
    // Bytes run from 0x40 to 0x7C and are never zero, so a zero in the receive buffer can only be
    // a place that nothing reached.
    for (size_t i = 0; i < goods.size(); ++i)
        goods[i] = uint8_t(0x40 + i);
    scale.SetGoodsMain(9, goods);
    // 25 of the 61 bytes arrive and then the line goes quiet, so the failure comes from the
    // silence limit, counted from the last bytes received.
    scale.AddFault(TFaultAction::Cut(25));
    TPortHarness h;
    h.Open(Com);
    TBytes buffer(61, 0);
    const TRunResult r = h.Run(cmdReadGoods, subGoodsData, 9, buffer.data());
    EXPECT_EQ(r.Failures, 1);
    EXPECT_GE(r.Ms, SilenceLow);
    EXPECT_LE(r.Ms, SilenceHigh);
    // The buffer is not rolled back on failure: bytes 0 to 24 hold goods data and the other 36
    // stay zero. Changed contents are therefore no sign of success.
    EXPECT_EQ(TBytes(buffer.begin(), buffer.begin() + 25), TBytes(goods.begin(), goods.begin() + 25));
    EXPECT_EQ(TBytes(buffer.begin() + 25, buffer.end()), TBytes(36, 0));
    ExpectNextExchangeWorks(h);
}

// Unlike silence, a wrong byte must end the exchange without waiting. Some values are valid
// handshake bytes in the wrong place, such as ackCommand where ackAddress is due, so accepting any
// known acknowledgement would fail here.
TEST(ExchangeFaults, WrongByteAtEachStepFailsAtOnce) {
    const struct {
        const char* Label;
        uint8_t Command, SubCode;
        TFaultStep Step;
        uint8_t Value;
    } cases[] = {
        {"AddressAck", cmdGetWeight, 0, TFaultStep::AddressAck, 0x00},
        {"AddressAckIsCommandAck", cmdGetWeight, 0, TFaultStep::AddressAck, ackCommand},
        {"CommandAck", cmdGetKeys, 0, TFaultStep::CommandAck, ackAddress},
        {"HeaderAck", cmdReadGoods, subGoodsTotal, TFaultStep::HeaderAck, 0x02},
        {"EndAfterRead", cmdGetWeight, 0, TFaultStep::End, ackCommand},
        {"EndAfterWrite", cmdSetKeys, 0, TFaultStep::End, 0xFF},
    };
    ScaleOn(Com);
    TPortHarness h;
    h.Open(Com);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        ScaleOn(Com).AddFault(TFaultAction::Wrong(c.Step, c.Value));
        uint8_t record[126] = {};
        const TRunResult r = h.Run(c.Command, c.SubCode, 3, record);
        EXPECT_EQ(r.Failures, 1);
        EXPECT_EQ(r.Completions, 0);
        // Well under the 600 ms of SilenceLow, so a failure that came from the silence limit
        // cannot pass.
        EXPECT_LT(r.Ms, 400u);
        ExpectNextExchangeWorks(h);
    }
}

// An acknowledgement with the bytes behind it in one burst. The exchange takes the
// acknowledgement alone and the rest with its next read, which finds them queued: the exchange
// completes.
TEST(ExchangeFaults, AcknowledgementBurstCompletesUnderWine) {
    // Length sizes both the scale's record and the receive buffer, so it must equal the record
    // length of the command in its row.
    const struct {
        const char* Label;
        uint8_t Command, SubCode;
        TFaultStep Step;
        size_t Length;
    } cases[] = {
        {"CommandAckWithWeight", cmdGetWeight, 0, TFaultStep::CommandAck, 3},
        {"CommandAckWithKeys", cmdGetKeys, 0, TFaultStep::CommandAck, 126},
        {"HeaderAckWithGoods", cmdReadGoods, subGoodsData, TFaultStep::HeaderAck, 61},
    };
    ScaleOn(Com);
    TPortHarness h;
    h.Open(Com);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        TVirtualScale& scale = ScaleOn(Com);
        TBytes record(c.Length);
        for (size_t i = 0; i < record.size(); ++i)
            record[i] = uint8_t(i * 3 + 1);
        // The weight is put together low byte first: the pattern starts 1, 4, 7, which gives
        // 0x070401 and comes back as the same three bytes.
        if (c.Command == cmdGetWeight) scale.SetWeight(record[0] | (record[1] << 8) | (record[2] << 16));
        if (c.Command == cmdGetKeys) scale.SetKeyTable(record);
        if (c.Command == cmdReadGoods) scale.SetGoodsMain(3, record);
        scale.AddFault(TFaultAction::Burst(c.Step));
        TBytes buffer(c.Length, 0);
        const TRunResult r = h.Run(c.Command, c.SubCode, 3, buffer.data());
        std::printf("[ measured ] burst %s: %s after %lu ms\n", c.Label, r.Completions ? "OnComplete" : "OnFailure",
                    (unsigned long)r.Ms);
        EXPECT_EQ(r.Completions, 1);
        // Below the silence limit, which shows that the queued bytes were picked up without a wait
        // for a further receive event.
        EXPECT_LT(r.Ms, 500u);
        EXPECT_EQ(buffer, record);
    }
}

// The handler stays installed for the follow-up exchange, so it throws only on its first call; ran
// is set before the throw for that reason.
TEST(ExchangeFaults, HandlerExceptionDoesNotStopTheThread) {
    ScaleOn(Com);
    TPortHarness h;
    h.Open(Com);
    bool ran = false;
    TWeightData weight{};
    h.OnEnd = [&](const TExchangeResult&) {
        if (ran) return;
        ran = true;
        throw std::runtime_error("handler fault");
    };
    ASSERT_TRUE(h.Start(cmdGetWeight, 0, 0, &weight));
    EXPECT_TRUE(MainThreadPump::PumpUntil([&] { return ran; }, 5000));
    // The flag goes up before the exception leaves the handler, so the extra pumping gives the
    // port time to finish that exchange before the next start.
    MainThreadPump::PumpFor(50);
    ExpectNextExchangeWorks(h);
}

// A wrong acknowledgement is used because it ends the exchange quickly: 300 ms of pumping covers
// it, while silence would need about 800 ms.
TEST(ExchangeFaults, EndWithNoSinkIsSkipped) {
    ScaleOn(Com).AddFault(TFaultAction::Wrong(TFaultStep::AddressAck, 0));
    TPortHarness h;
    h.Open(Com);
    TWeightData weight{};
    h.Port.SetSink(nullptr);
    ASSERT_TRUE(h.Start(cmdGetWeight, 0, 0, &weight));
    MainThreadPump::PumpFor(300);
    EXPECT_EQ(h.Failures, 0);
    // The harness counts ends as the sink, so it must be back in place before the next Run can see
    // a completion.
    h.Port.SetSink(&h);
    ExpectNextExchangeWorks(h);
}

// A handler that closes its own port: the thread cannot end while it waits for that handler,
// so it ends right after; the device is free again soon.
TEST(ExchangeFaults, HandlerThatClosesItsPortLetsTheDeviceGo) {
    ScaleOn(Com);
    TPortHarness h;
    h.Open(Com);
    bool closed = false;
    TWeightData weight{};
    h.OnEnd = [&](const TExchangeResult&) {
        // After the reopen this handler runs again for the follow-up exchange; without the guard
        // it would close the port a second time.
        if (closed) return;
        h.Port.Close();
        closed = true;
    };
    ASSERT_TRUE(h.Start(cmdGetWeight, 0, 0, &weight));
    ASSERT_TRUE(MainThreadPump::PumpUntil([&] { return closed; }, 5000));
    EXPECT_FALSE(h.Port.Active());
    bool reopened = false;
    // Open throws EScaleComPort while the old thread still holds the device, so the predicate
    // swallows that and tries again on later passes, for up to 3 s.
    MainThreadPump::PumpUntil(
        [&] {
            try {
                h.Open(Com);
                reopened = true;
            } catch (const EScaleComPort&) {}
            return reopened;
        },
        3000);
    ASSERT_TRUE(reopened);
    ExpectNextExchangeWorks(h);
}

// Wake-ups without bytes (every ~2 ms on a Wine pty) must not turn a silent wait into a busy
// one, and an idle port blocks outright.
TEST(ExchangeFaults, QuietLineUsesLittleCpu) {
    ScaleOn(Com).AddFault(TFaultAction::Silence(TFaultStep::AddressAck));
    TPortHarness h;
    h.Open(Com);
    TWeightData weight{};
    const double cpuBefore = ProcessCpuMs();
    const TRunResult r = h.Run(cmdGetWeight, 0, 0, &weight);
    const double cpu = ProcessCpuMs() - cpuBefore;
    EXPECT_EQ(r.Failures, 1);
    // For a failure after 800 ms this allows 250 ms of CPU; a loop that spun through the wait
    // would use close to the full 800.
    EXPECT_LT(cpu, 0.25 * r.Ms + 50);

    const double idleBefore = ProcessCpuMs();
    MainThreadPump::PumpFor(1000);
    const double idle = ProcessCpuMs() - idleBefore;
    std::printf("[ measured ] silent exchange: %lu ms, process CPU %.0f ms; idle port 1000 ms: CPU %.0f ms\n",
                (unsigned long)r.Ms, cpu, idle);
    EXPECT_LT(idle, 100.0);
}

}  // namespace
