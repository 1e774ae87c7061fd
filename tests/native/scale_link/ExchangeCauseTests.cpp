// How an exchange ended, as the machine notes it for diagnostics: a row per way of ending, each
// with the step, the byte that was due and the one that came, and how much of a record arrived.
#include <gtest/gtest.h>
#include <vector>
#include "ExchangeSim.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Scale 3 and goods number 513 are the values the test below looks for again in LastEnd().Request,
// so changing them here means changing those checks. 513 needs more than one byte (0x0201), so a
// goods number cut to eight bits would come back as 1 and be caught.
TExchangeRequest Request(uint8_t command, uint8_t subCode = 0) {
    TExchangeRequest r;
    r.ScaleNumber = 3;
    r.Command = command;
    r.SubCode = subCode;
    r.GoodsNumber = 513;
    return r;
}

// A row's script and the note it must leave. Step is where the exchange stood when it ended,
// although the machine itself is Idle again by then.
struct TCauseCase {
    const char* Label;
    uint8_t Command, SubCode;
    std::vector<Bytes> Events;  // receive events, in order; then 900 ms of silence if still running
    TExchangeCause Cause;
    TExchangeState Step;
    // Expected is 0 when the exchange completed or when record data was due, since no single value
    // is required there. Came is filled just for a wrong byte; silence leaves it 0.
    uint8_t Expected, Came;
    // Length stays 0 until the exchange reaches its record. Received counts bytes read from the
    // scale, so a write ends with its full length and 0 received: the complete write has 2 and 0.
    uint16_t Length, Received;
};

const Bytes Rec3 = {9, 8, 7};

// The goods rows need a third acknowledgement, for the header, before data is due. Silence during
// the data splits in two: with 0 of 61 bytes in it is Silence, with 23 of 61 it is CutRecord.
const TCauseCase Cases[] = {
    {"Complete weight",
     cmdGetWeight,
     0,
     {{ackAddress}, {ackCommand}, {9, 8, 7, endExchange}},
     TExchangeCause::Complete,
     TExchangeState::AwaitEnd,
     0,
     0,
     3,
     3},
    {"Complete write",
     cmdSetLabelFormat,
     0,
     {{ackAddress}, {ackCommand}, {endExchange}},
     TExchangeCause::Complete,
     TExchangeState::AwaitEnd,
     0,
     0,
     2,
     0},
    {"Silent at the address",
     cmdGetWeight,
     0,
     {},
     TExchangeCause::Silence,
     TExchangeState::AwaitAddressAck,
     ackAddress,
     0,
     0,
     0},
    {"Silent at the command",
     cmdGetKeys,
     0,
     {{ackAddress}},
     TExchangeCause::Silence,
     TExchangeState::AwaitCommandAck,
     ackCommand,
     0,
     0,
     0},
    {"Silent at the header",
     cmdReadGoods,
     subGoodsData,
     {{ackAddress}, {ackCommand}},
     TExchangeCause::Silence,
     TExchangeState::AwaitHeaderAck,
     ackCommand,
     0,
     0,
     0},
    {"Silent at the data",
     cmdReadGoods,
     subGoodsData,
     {{ackAddress}, {ackCommand}, {ackCommand}},
     TExchangeCause::Silence,
     TExchangeState::ReceivingData,
     0,
     0,
     61,
     0},
    {"Silent at the end",
     cmdSetKeys,
     0,
     {{ackAddress}, {ackCommand}},
     TExchangeCause::Silence,
     TExchangeState::AwaitEnd,
     endExchange,
     0,
     126,
     0},
    {"Wrong address ack",
     cmdGetWeight,
     0,
     {{0x55}},
     TExchangeCause::WrongByte,
     TExchangeState::AwaitAddressAck,
     ackAddress,
     0x55,
     0,
     0},
    {"Wrong command ack",
     cmdGetWeight,
     0,
     {{ackAddress}, {0x77}},
     TExchangeCause::WrongByte,
     TExchangeState::AwaitCommandAck,
     ackCommand,
     0x77,
     0,
     0},
    {"Wrong header ack",
     cmdWriteGoods,
     2,
     {{ackAddress}, {ackCommand}, {0xFE}},
     TExchangeCause::WrongByte,
     TExchangeState::AwaitHeaderAck,
     ackCommand,
     0xFE,
     0,
     0},
    {"Wrong end byte",
     cmdGetWeight,
     0,
     {{ackAddress}, {ackCommand}, {9, 8, 7}, {0x11}},
     TExchangeCause::WrongByte,
     TExchangeState::AwaitEnd,
     endExchange,
     0x11,
     3,
     3},
    {"Cut record",
     cmdReadGoods,
     subGoodsData,
     {{ackAddress}, {ackCommand}, {ackCommand}, Pattern(23, 1)},
     TExchangeCause::CutRecord,
     TExchangeState::ReceivingData,
     0,
     0,
     61,
     23},
};

}  // namespace

TEST(ExchangeCause, EveryWayOfEndingIsNotedWithItsStepAndBytes) {
    for (const TCauseCase& c : Cases) {
        SCOPED_TRACE(c.Label);
        // 126 is the longest record in the table. The simulator sends a write record through
        // Record.at(), which throws past the end, so a shorter buffer would break the row that
        // goes silent after cmdSetKeys.
        TExchangeSim sim(126);
        sim.Start(Request(c.Command, c.SubCode));
        EXPECT_EQ(sim.Machine.LastEnd().Cause, TExchangeCause::None);  // running: nothing noted
        for (const Bytes& event : c.Events) {
            // Moving the clock shows where the silence is counted from. With two events before it,
            // a count from the start would give 904 ms instead of the 900 expected below.
            sim.Now += 2;
            sim.Deliver(event);
        }
        // Rows ended by a byte are Idle already and skip the waits. For the others the wake-up at
        // 400 ms is within the 800 ms limit and changes nothing; the one at 900 ms ends the
        // exchange.
        if (sim.Machine.State() != TExchangeState::Idle) {
            sim.Wait(400);
            sim.Wait(500);
        }
        ASSERT_EQ(sim.Outcomes(), 1);
        const TExchangeEnd& end = sim.Machine.LastEnd();
        EXPECT_EQ(end.Cause, c.Cause);
        EXPECT_EQ(end.Step, c.Step);
        EXPECT_EQ(end.Expected, c.Expected);
        EXPECT_EQ(end.Came, c.Came);
        EXPECT_EQ(end.Length, c.Length);
        EXPECT_EQ(end.Received, c.Received);
        EXPECT_EQ(end.Request.ScaleNumber, 3);
        EXPECT_EQ(end.Request.Command, c.Command);
        EXPECT_EQ(end.Request.GoodsNumber, 513);
        // The note holds the silence measured at the wake-up that found it, hence 900 and not the
        // limit of 800. An exchange ended by a byte notes 0.
        const bool quiet = c.Cause == TExchangeCause::Silence || c.Cause == TExchangeCause::CutRecord;
        EXPECT_EQ(end.SilenceMs, quiet ? 900u : 0u);
    }
}

// A vanished device or a failed write changes no decision: the exchange still ends by silence,
// and the note names what the thread saw, the vanished device first.
TEST(ExchangeCause, VanishedDeviceAndFailedWriteNameTheSilence) {
    struct TNoteCase {
        const char* Label;
        bool Vanish, WriteFails;
        TExchangeCause Cause;
        uint32_t SystemError;
    };
    // The system error must go with the cause that is named: when both happen, 21 is kept and 1117
    // is not.
    const TNoteCase notes[] = {
        {"vanished", true, false, TExchangeCause::DeviceVanished, 21},
        {"write failed", false, true, TExchangeCause::WriteFailed, 1117},
        {"both", true, true, TExchangeCause::DeviceVanished, 21},
    };
    for (const TNoteCase& n : notes) {
        SCOPED_TRACE(n.Label);
        TExchangeSim sim(3);
        sim.Start(Request(cmdGetWeight));
        sim.Deliver({ackAddress});
        // The write failure is noted first on purpose: in the "both" row the vanished device has
        // to replace a cause already noted, so precedence does not come from arriving first.
        if (n.WriteFails) sim.Machine.NoteWriteFailed(1117);
        if (n.Vanish) sim.Machine.NoteDeviceVanished(21);
        // The limit runs from the handled address acknowledgement. At 799 ms neither note may have
        // ended the exchange; one more millisecond does.
        sim.Wait(799);
        EXPECT_EQ(sim.Outcomes(), 0);
        sim.Wait(1);
        ASSERT_EQ(sim.Failed, 1);
        EXPECT_EQ(sim.Machine.LastEnd().Cause, n.Cause);
        EXPECT_EQ(sim.Machine.LastEnd().Step, TExchangeState::AwaitCommandAck);
        EXPECT_EQ(sim.Machine.LastEnd().SystemError, n.SystemError);
    }
}

TEST(ExchangeCause, LineErrorsGatherOverOneExchangeAndStartAfresh) {
    TExchangeSim sim(3);
    sim.Start(Request(cmdGetWeight));
    // The two notes share no bit and fall in different steps, so 0x0008 and 0x0004 must give
    // 0x000C; keeping only the latest would leave 0x0004.
    sim.Machine.NoteLineErrors(0x0008);
    sim.Deliver({ackAddress});
    sim.Machine.NoteLineErrors(0x0004);
    sim.Deliver({ackCommand});
    sim.Deliver({1, 2, 3, endExchange});
    EXPECT_EQ(sim.Machine.LastEnd().Cause, TExchangeCause::Complete);
    EXPECT_EQ(sim.Machine.LastEnd().LineErrors, 0x000Cu);
    // The same machine runs again, and a wrong first byte ends it at once, so the zero below can
    // come only from the new start clearing the gathered errors.
    sim.Start(Request(cmdGetWeight));
    sim.Deliver({0x55});
    EXPECT_EQ(sim.Machine.LastEnd().LineErrors, 0u);
}

namespace {

// A doubled acknowledgement before a weight: the record shifted by one, its last byte taken for
// the end byte, the real end byte behind it.
TEST(ExchangeCause, AByteAfterTheEndFailsTheCompletedExchange) {
    TExchangeSim sim(3);
    sim.Start({5, cmdGetWeight, 0, 0, true});
    sim.Deliver({ackAddress});
    sim.Deliver({ackCommand});
    // The record takes the acknowledgement, 0x56 and 0x34, and 0x10 passes for the end byte. The
    // weight really sent was 0x56, 0x34, 0x10.
    sim.Deliver({ackCommand, 0x56, 0x34, 0x10});
    ASSERT_EQ(sim.Completed, 1);
    EXPECT_TRUE(sim.Machine.MayBeShifted());
    // This goes to the machine directly, past the simulator, so sim.Completed stays 1 and
    // sim.Failed stays 0; the verdict has to be read from the returned action.
    const TExchangeAction a = sim.Machine.ByteAfterEnd(endExchange);
    EXPECT_EQ(a.Outcome, TExchangeOutcome::Failure);
    EXPECT_TRUE(a.Purge);
    const TExchangeEnd& end = sim.Machine.LastEnd();
    EXPECT_EQ(end.Cause, TExchangeCause::ByteAfterEnd);
    EXPECT_EQ(end.Step, TExchangeState::AwaitEnd);
    EXPECT_EQ(end.Came, endExchange);
    EXPECT_EQ(end.Received, 3u);
    // Said once: it is no completion any more.
    EXPECT_EQ(sim.Machine.ByteAfterEnd(endExchange).Outcome, TExchangeOutcome::Running);
    EXPECT_FALSE(sim.Machine.MayBeShifted());
}

TEST(ExchangeCause, AByteAfterTheEndChangesNothingElse) {
    // Mid-exchange, after a failure, and while idle: nothing.
    TExchangeSim sim(3);
    EXPECT_EQ(sim.Machine.ByteAfterEnd(1).Outcome, TExchangeOutcome::Running);
    sim.Start({5, cmdGetWeight, 0, 0, true});
    sim.Deliver({ackAddress});
    // Running here means no decision. The 1 is not taken for the command acknowledgement that is
    // due, or it would have failed the exchange as a wrong byte.
    EXPECT_EQ(sim.Machine.ByteAfterEnd(1).Outcome, TExchangeOutcome::Running);
    EXPECT_EQ(sim.Machine.State(), TExchangeState::AwaitCommandAck);
    sim.Deliver({0x55});
    ASSERT_EQ(sim.Failed, 1);
    EXPECT_EQ(sim.Machine.ByteAfterEnd(1).Outcome, TExchangeOutcome::Running);
    EXPECT_EQ(sim.Machine.LastEnd().Cause, TExchangeCause::WrongByte);
}

// Only a read record that begins with the acknowledgement byte may be a shifted one.
TEST(ExchangeCause, OnlyARecordThatBeginsLikeTheAcknowledgementMayBeShifted) {
    // The pieces row sends the record's first byte in an event of its own, so it must be
    // remembered across events. In the goods row the third acknowledgement answers the header and
    // the fourth is the record's first byte.
    const struct {
        const char* Label;
        uint8_t Command, SubCode;
        std::vector<std::vector<uint8_t>> Events;
        bool MayBeShifted;
    } cases[] = {
        {"WeightFromAck", cmdGetWeight, 0, {{ackAddress}, {ackCommand}, {ackCommand, 2, 3, endExchange}}, true},
        {"WeightInPieces", cmdGetWeight, 0, {{ackAddress}, {ackCommand}, {ackCommand}, {2, 3}, {endExchange}}, true},
        {"OtherWeight", cmdGetWeight, 0, {{ackAddress}, {ackCommand}, {2, ackCommand, 3, endExchange}}, false},
        {"GoodsTotal", cmdReadGoods, subGoodsTotal, {{ackAddress}, {ackCommand}, {ackCommand}, {ackCommand, 0, 0, endExchange}}, true},
        {"Write", cmdSetLabelFormat, 0, {{ackAddress}, {ackCommand}, {endExchange}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        TExchangeSim sim(3);
        sim.Record.assign(3, ackCommand);  // a write record that begins like it changes nothing
        sim.Start({5, c.Command, c.SubCode, 0, true});
        for (const auto& event : c.Events)
            sim.Deliver(event);
        // Completion is required first: a false answer from an unfinished exchange would say
        // nothing about how its record began.
        ASSERT_EQ(sim.Completed, 1);
        EXPECT_EQ(sim.Machine.MayBeShifted(), c.MayBeShifted);
    }
}

}  // namespace
