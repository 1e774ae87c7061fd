// The silence limit, with time as a parameter: 800 ms from the thread's last byte sent or
// handled, at every step where a scale byte is due.
#include <gtest/gtest.h>
#include <vector>
#include "ExchangeSim.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct TSilenceCase {
    const char* Label;
    uint8_t Command;
    uint8_t SubCode;
    std::vector<Bytes> Before;  // receive events that lead to the silent step
    TExchangeState State;
};

const TSilenceCase SilenceCases[] = {
    {"AfterAddress", cmdGetWeight, 0, {}, TExchangeState::AwaitAddressAck},
    {"AfterCommand", cmdGetWeight, 0, {{ackAddress}}, TExchangeState::AwaitCommandAck},
    {"AfterHeader", cmdReadGoods, subGoodsTotal, {{ackAddress}, {ackCommand}}, TExchangeState::AwaitHeaderAck},
    {"BeforeData", cmdGetWeight, 0, {{ackAddress}, {ackCommand}}, TExchangeState::ReceivingData},
    {"MidData", cmdGetKeys, 0, {{ackAddress}, {ackCommand}, Bytes(50, 0x42)}, TExchangeState::ReceivingData},
    {"EndAfterRead", cmdGetWeight, 0, {{ackAddress}, {ackCommand}, {1, 2, 3}}, TExchangeState::AwaitEnd},
    {"EndAfterWrite", cmdSetLabelFormat, 0, {{ackAddress}, {ackCommand}}, TExchangeState::AwaitEnd},
    {"EndAfterGoodsWrite", cmdWriteGoods, 4, {{ackAddress}, {ackCommand}, {ackCommand}}, TExchangeState::AwaitEnd},
};

TEST(ExchangeSilence, FailsAtTheLimitAtEveryStep) {
    for (const TSilenceCase& c : SilenceCases) {
        SCOPED_TRACE(c.Label);
        TExchangeSim sim(126);
        sim.Start({5, c.Command, c.SubCode, 9, true});
        for (const Bytes& event : c.Before) {
            sim.Now += 300;  // each answer comes late but within the limit
            sim.Deliver(event);
        }
        ASSERT_EQ(sim.Machine.State(), c.State);
        ASSERT_EQ(sim.Failed, 0);
        EXPECT_EQ(sim.Machine.WaitLimit(sim.Now), 800u);
        sim.Wait(799);
        EXPECT_EQ(sim.Machine.WaitLimit(sim.Now), 1u);
        EXPECT_EQ(sim.Failed, 0);
        sim.Wait(1);
        EXPECT_EQ(sim.Failed, 1);
        EXPECT_EQ(sim.Purges, 1);
        EXPECT_EQ(sim.Machine.State(), TExchangeState::Idle);
    }
}

// A due byte that the thread has by 800 ms after its last byte is taken; one at 801 ms ends the
// exchange as the silence does, whatever the byte is.
TEST(ExchangeSilence, AByteCountsUpToTheLimitAndNotAfter) {
    const struct {
        uint32_t Elapsed;
        bool Taken;
    } times[] = {{799, true}, {800, true}, {801, false}, {900, false}};
    for (const TSilenceCase& c : SilenceCases) {
        for (const auto& t : times) {
            SCOPED_TRACE(std::string(c.Label) + " at " + std::to_string(t.Elapsed));
            TExchangeSim sim(126);
            sim.Start({5, c.Command, c.SubCode, 9, true});
            for (const Bytes& event : c.Before)
                sim.Deliver(event);
            ASSERT_EQ(sim.Machine.State(), c.State);
            const bool data = c.State == TExchangeState::ReceivingData;
            const uint8_t due = data ? 0x42 : c.State == TExchangeState::AwaitEnd ? endExchange
                                : c.State == TExchangeState::AwaitAddressAck   ? ackAddress
                                                                                : ackCommand;
            const TExchangeAction a = sim.Machine.Receive(&due, 1, sim.Now + t.Elapsed);
            EXPECT_EQ(a.Outcome == TExchangeOutcome::Failure, !t.Taken);
            if (t.Taken) continue;
            const TExchangeEnd& end = sim.Machine.LastEnd();
            const bool partOfRecord = data && end.Received > 0;
            EXPECT_EQ(end.Cause, partOfRecord ? TExchangeCause::CutRecord : TExchangeCause::Silence);
            EXPECT_EQ(end.Step, c.State);
            EXPECT_EQ(end.SilenceMs, t.Elapsed);
            EXPECT_EQ(a.CopyCount, 0u);
            EXPECT_TRUE(a.Purge);
        }
    }
}

// A piece of a record counts the next silence from its last byte (a read that a gap ended
// returns a gap after it), and only its first byte must be in time: the rest of a record that
// began within the limit may stream on past it.
TEST(ExchangeSilence, APieceOfARecordCountsFromItsLastByte) {
    TExchangeMachine m;
    uint32_t now = 1000;
    m.Start({5, cmdGetLabelParams, 0, 0, true}, now);
    uint8_t b = ackAddress;
    m.Receive(&b, 1, now);
    b = ackCommand;
    m.Receive(&b, 1, now);
    const Bytes first = Pattern(60, 1);
    // The first 60 bytes came over 69 ms; the read ended 20 ms after the last of them.
    EXPECT_EQ(m.Receive(first.data(), 60, now + 89, now + 69).CopyCount, 60u);
    EXPECT_EQ(m.WaitLimit(now + 89), 780u);
    EXPECT_EQ(m.Quiet(now + 868).Outcome, TExchangeOutcome::Running);
    const Bytes rest = Pattern(47, 3);
    {
        TExchangeMachine late = m;
        EXPECT_EQ(late.Receive(rest.data(), 47, now + 870, now + 923).Outcome, TExchangeOutcome::Failure);
        EXPECT_EQ(late.LastEnd().Cause, TExchangeCause::CutRecord);
        EXPECT_EQ(late.LastEnd().SilenceMs, 801u);
    }
    Bytes tail = rest;
    tail[46] = endExchange;
    const TExchangeAction a = m.Receive(tail.data(), 47, now + 869, now + 922);
    EXPECT_EQ(a.Outcome, TExchangeOutcome::Complete);
    EXPECT_EQ(a.CopyCount, 46u);
}

TEST(ExchangeSilence, PartOfARecordStaysInTheBufferAfterTheLimit) {
    TExchangeSim sim(61);
    sim.Start({5, cmdReadGoods, subGoodsData, 1, true});
    sim.Deliver({ackAddress});
    sim.Deliver({ackCommand});
    sim.Deliver({ackCommand});
    sim.Deliver(Pattern(25, 9));
    sim.Wait(800);
    EXPECT_EQ(sim.Failed, 1);
    const Bytes expected = Pattern(25, 9);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), sim.Record.begin()));
    EXPECT_EQ(sim.DataOffset, 25u);
}

// Wake-ups that bring no byte (a pty under Wine wakes every ~2 ms) neither keep a silent
// exchange alive nor end a live one early.
TEST(ExchangeSilence, WakeUpsWithoutBytesDoNotMoveTheLimit) {
    TExchangeSim sim(3);
    sim.Start({5, cmdGetWeight, 0, 0, true});
    for (int i = 0; i < 399; ++i)
        sim.Wait(2);
    EXPECT_EQ(sim.Failed, 0);
    sim.Now += 1;
    sim.Deliver({ackAddress});  // 799 ms after the address: in time
    EXPECT_EQ(sim.Machine.State(), TExchangeState::AwaitCommandAck);
    for (int i = 0; i < 399; ++i)
        sim.Wait(2);
    EXPECT_EQ(sim.Failed, 0);
    sim.Wait(2);
    EXPECT_EQ(sim.Failed, 1);
}

TEST(ExchangeSilence, EachByteRestartsTheLimit) {
    TExchangeSim sim(126);
    sim.Start({5, cmdGetKeys, 0, 0, true});
    sim.Deliver({ackAddress});
    sim.Deliver({ackCommand});
    for (int i = 0; i < 126; ++i) {
        sim.Wait(700);
        sim.Deliver({uint8_t(i)});
    }
    sim.Wait(700);
    sim.Deliver({endExchange});
    EXPECT_EQ(sim.Completed, 1);
    EXPECT_EQ(sim.Failed, 0);
}

// The limit for the end byte counts from the end of the record's write, not from its start.
TEST(ExchangeSilence, WriteRecordLimitCountsFromTheEndOfTheWrite) {
    TExchangeMachine m;
    uint32_t now = 5000;
    m.Start({5, cmdSetLabelParams, 0, 0, true}, now);
    m.Sent(now);
    uint8_t b = ackAddress;
    m.Receive(&b, 1, now);
    m.Sent(now);
    b = ackCommand;
    const TExchangeAction send = m.Receive(&b, 1, now);
    ASSERT_EQ(send.SendRecord, 106u);
    now += 150;  // the record takes its time on the line
    m.Sent(now);
    EXPECT_EQ(m.Quiet(now + 799).Outcome, TExchangeOutcome::Running);
    EXPECT_EQ(m.Quiet(now + 800).Outcome, TExchangeOutcome::Failure);
}

TEST(ExchangeSilence, LimitSurvivesTheTickCounterWrapping) {
    TExchangeMachine m;
    const uint32_t start = 0xFFFFFF00u;
    m.Start({5, cmdGetWeight, 0, 0, true}, start);
    EXPECT_EQ(m.WaitLimit(start + 0x100), 800u - 0x100);  // now has wrapped to 0
    EXPECT_EQ(m.Quiet(start + 799).Outcome, TExchangeOutcome::Running);
    EXPECT_EQ(m.Quiet(start + 800).Outcome, TExchangeOutcome::Failure);
}

}  // namespace
