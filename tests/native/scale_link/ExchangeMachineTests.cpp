// One exchange at a time through the pure machine: wire bytes with their parity, the record in
// the caller's buffer, and the outcome.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "ExchangeSim.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct TRowCase {
    const char* Label;
    uint8_t Command;
    uint8_t SubCode;
    uint16_t GoodsNumber;
};

// Every row of the command table, goods rows at both ends of their sub-record range.
const TRowCase RowCases[] = {
    {"SetLabelFormat", cmdSetLabelFormat, 0, 0},
    {"GetLabelFormat", cmdGetLabelFormat, 0, 0},
    {"WriteInfoLine1", cmdWriteGoods, 1, 0x1234},
    {"WriteInfoLine12", cmdWriteGoods, 12, 0xFFFF},
    {"WriteGoodsData", cmdWriteGoods, 33, 0x0102},
    {"ReadInfoLine1", cmdReadGoods, 1, 7},
    {"ReadInfoLine12", cmdReadGoods, 12, 0x8001},
    {"ReadGoodsTotal", cmdReadGoods, 32, 300},
    {"ReadGoodsData", cmdReadGoods, 33, 0xABCD},
    {"SetKeys", cmdSetKeys, 0, 0},
    {"GetKeys", cmdGetKeys, 0, 0},
    {"GetWeight", cmdGetWeight, 0, 0},
    {"SetLabelParams", cmdSetLabelParams, 0, 0},
    {"GetLabelParams", cmdGetLabelParams, 0, 0},
};

// The default scale number 5 is the first wire byte that later tests expect, as in {5,
// cmdGetWeight}.
TExchangeRequest RequestFor(uint8_t command, uint8_t subCode = 0, uint16_t goods = 0, uint8_t scale = 5) {
    TExchangeRequest r;
    r.ScaleNumber = scale;
    r.Command = command;
    r.SubCode = subCode;
    r.GoodsNumber = goods;
    return r;
}

// Plays the scale's part step by step for each row and checks the state after each answer, so a
// wrong transition is reported where it happens. The whole wire and the record are compared once
// the exchange is over.
TEST(ExchangeMachine, EveryCommandRowRunsWithTheExactWireBytes) {
    for (const TRowCase& c : RowCases) {
        SCOPED_TRACE(c.Label);
        const TCommandRow* row = FindCommand(c.Command, c.SubCode);
        ASSERT_NE(row, nullptr);
        // The seed depends on command and sub-code, so a record from another row would rarely
        // match. Reading goods data uses 6 * 11 + 33 = 99, writing it 5 * 11 + 33 = 88.
        const Bytes record = Pattern(row->Length, c.Command * 11 + c.SubCode);
        const bool write = row->Direction == TDirection::Write;
        TExchangeSim sim(row->Length);
        // For a read the buffer stays zeroed, so the comparison at the end can succeed only if the
        // received bytes were copied into it.
        if (write) sim.Record = record;

        sim.Start(RequestFor(c.Command, c.SubCode, c.GoodsNumber, 0x2A));
        EXPECT_EQ(sim.Machine.State(), TExchangeState::AwaitAddressAck);
        sim.Deliver({ackAddress});
        EXPECT_EQ(sim.Machine.State(), TExchangeState::AwaitCommandAck);
        sim.Deliver({ackCommand});
        if (row->Header) {
            EXPECT_EQ(sim.Machine.State(), TExchangeState::AwaitHeaderAck);
            // The header is acknowledged with the same byte as the command, so only the machine's
            // state tells the two apart.
            sim.Deliver({ackCommand});
        }
        if (!write) {
            EXPECT_EQ(sim.Machine.State(), TExchangeState::ReceivingData);
            EXPECT_EQ(sim.Machine.Remaining(), row->Length);
            sim.Deliver(record);
        }
        // A write arrives here straight from its last acknowledgement, because the record goes out
        // in the same step. A read gets here only after its last data byte.
        EXPECT_EQ(sim.Machine.State(), TExchangeState::AwaitEnd);
        EXPECT_EQ(sim.Machine.Remaining(), 0);
        sim.Deliver({endExchange});

        EXPECT_EQ(sim.Machine.State(), TExchangeState::Idle);
        EXPECT_EQ(sim.Completed, 1);
        EXPECT_EQ(sim.Failed, 0);
        EXPECT_EQ(sim.Purges, 0);
        Bytes wire = {0x2A, c.Command};
        // The header carries the goods number low byte first, then the sub-code: 0x1234 with
        // sub-code 1 goes out as 0x34, 0x12, 0x01.
        if (row->Header) wire.insert(wire.end(), {uint8_t(c.GoodsNumber), uint8_t(c.GoodsNumber >> 8), c.SubCode});
        if (write) wire.insert(wire.end(), record.begin(), record.end());
        EXPECT_EQ(sim.WireValues(), wire);
        // Only the address byte has mark parity. The switch to space must come before the command
        // byte is sent, so a weight request of two bytes reads MS.
        EXPECT_EQ(sim.WireParities(), "M" + std::string(wire.size() - 1, 'S'));
        EXPECT_EQ(sim.Record, record);
        EXPECT_EQ(sim.DataOffset, write ? 0u : row->Length);  // only a read moves the record pointer
    }
}

// Runs a goods-data read to its data phase.
void ToReadPhase(TExchangeSim& sim) {
    sim.Start(RequestFor(cmdReadGoods, subGoodsData, 42));
    sim.Deliver({ackAddress});
    sim.Deliver({ackCommand});
    sim.Deliver({ackCommand});
    // ASSERT_EQ returns from the function it stands in, which is why this helper returns void. The
    // check catches a lead-in that no longer reaches the data phase.
    ASSERT_EQ(sim.Machine.State(), TExchangeState::ReceivingData);
}

struct TPiecesCase {
    const char* Label;
    // The sizes must add up to 61, since they cut consecutive slices from one record of that
    // length.
    std::vector<size_t> Pieces;  // sizes of the 61 data bytes' receive events
    // When set, the end byte rides in the same event as the last data bytes, so that event brings
    // one byte more than its piece size.
    bool EndWithLastPiece;
};

const TPiecesCase PiecesCases[] = {
    {"Whole", {61}, false},
    {"WholeWithEnd", {61}, true},
    {"ThreePieces", {20, 20, 21}, false},
    {"ThreePiecesEndWithLast", {20, 20, 21}, true},
    {"OneThenRest", {1, 60}, true},
    {"RestThenOne", {60, 1}, true},
    {"ByteByByte", std::vector<size_t>(61, 1), false},
    {"ByteByByteEndWithLast", std::vector<size_t>(61, 1), true},
};

TEST(ExchangeMachine, ReadRecordAssemblesFromPiecesInOrder) {
    for (const TPiecesCase& c : PiecesCases) {
        SCOPED_TRACE(c.Label);
        TExchangeSim sim(61);
        ToReadPhase(sim);
        const Bytes record = Pattern(61, 3);
        size_t at = 0;
        for (size_t i = 0; i < c.Pieces.size(); ++i) {
            Bytes piece(record.begin() + at, record.begin() + at + c.Pieces[i]);
            at += c.Pieces[i];
            // Only the last piece may change the state; after the others the machine must still be
            // receiving, however small they were.
            const bool last = i + 1 == c.Pieces.size();
            if (last && c.EndWithLastPiece) piece.push_back(endExchange);
            sim.Deliver(piece);
            // What came so far is already in the caller's buffer.
            EXPECT_TRUE(std::equal(record.begin(), record.begin() + at, sim.Record.begin()));
            EXPECT_EQ(sim.DataOffset, at);
            if (!last) {
                EXPECT_EQ(sim.Machine.State(), TExchangeState::ReceivingData);
            }
        }
        if (c.EndWithLastPiece) {
            EXPECT_EQ(sim.Machine.State(), TExchangeState::Idle);  // ended within the same event
        } else {
            EXPECT_EQ(sim.Machine.State(), TExchangeState::AwaitEnd);
            // With the record already full, the end byte comes as an event of its own and
            // completes the exchange from AwaitEnd.
            sim.Deliver({endExchange});
        }
        EXPECT_EQ(sim.Completed, 1);
        EXPECT_EQ(sim.Record, record);
        EXPECT_EQ(sim.DataOffset, 61u);
    }
}

TEST(ExchangeMachine, BytesBehindTheEndByteStayQueued) {
    TExchangeSim sim(3);
    sim.Start(RequestFor(cmdGetWeight));
    sim.Deliver({ackAddress});
    sim.Deliver({ackCommand});
    // Six bytes are queued, but the machine asks for four: the three still missing from the record
    // and the end byte. The request is limited by what the exchange needs, not by what is
    // available.
    sim.Deliver({1, 2, 3, endExchange, 0x55, 0x66});
    EXPECT_EQ(sim.Completed, 1);
    EXPECT_EQ(sim.Record, (Bytes{1, 2, 3}));
    EXPECT_EQ(sim.InQueue, (std::deque<uint8_t>{0x55, 0x66}));  // dropped by the next start's purge
}

struct TWrongByteCase {
    const char* Label;
    uint8_t Command;
    // The scale number and the first byte out need no event, so an empty list leaves the machine
    // waiting for the address acknowledgement.
    std::vector<Bytes> Before;  // receive events that lead to the state under test
    TExchangeState State;
    Bytes Wrong;  // the event with the wrong byte
};

// Several wrong bytes are valid handshake values at another step, such as the command
// acknowledgement where the address one is due. A byte is judged by the current step, not by
// belonging to the handshake.
const TWrongByteCase WrongByteCases[] = {
    {"AddressAckZero", cmdGetWeight, {}, TExchangeState::AwaitAddressAck, {0x00}},
    {"AddressAckIsCommandAck", cmdGetWeight, {}, TExchangeState::AwaitAddressAck, {ackCommand}},
    {"AddressAckIsEnd", cmdGetWeight, {}, TExchangeState::AwaitAddressAck, {endExchange}},
    {"AddressAckFF", cmdGetWeight, {}, TExchangeState::AwaitAddressAck, {0xFF}},
    {"CommandAckIsAddressAck", cmdGetWeight, {{ackAddress}}, TExchangeState::AwaitCommandAck, {ackAddress}},
    {"CommandAckIsEnd", cmdSetKeys, {{ackAddress}}, TExchangeState::AwaitCommandAck, {endExchange}},
    {"HeaderAckWrong", cmdReadGoods, {{ackAddress}, {ackCommand}}, TExchangeState::AwaitHeaderAck, {0x02}},
    {"EndAfterWriteWrong", cmdSetLabelFormat, {{ackAddress}, {ackCommand}}, TExchangeState::AwaitEnd, {ackCommand}},
    {"EndAfterReadWrong", cmdGetWeight, {{ackAddress}, {ackCommand}, {9, 8, 7}}, TExchangeState::AwaitEnd, {0x11}},
    {"EndWithLastPieceWrong",
     cmdGetWeight,
     {{ackAddress}, {ackCommand}},
     TExchangeState::ReceivingData,
     {9, 8, 7, 0x00}},
};

TEST(ExchangeMachine, WrongByteFailsAtOnceAndPurges) {
    for (const TWrongByteCase& c : WrongByteCases) {
        SCOPED_TRACE(c.Label);
        TExchangeSim sim(126);
        // Only the goods read needs a particular sub-code to have a data phase; the other commands
        // here have rows that accept 0.
        sim.Start(RequestFor(c.Command, c.Command == cmdReadGoods ? subGoodsData : 0));
        for (const Bytes& event : c.Before)
            sim.Deliver(event);
        ASSERT_EQ(sim.Machine.State(), c.State);
        const size_t sent = sim.Wire.size();
        sim.Queue({0x33});  // a stray byte behind the wrong one goes with the purge
        sim.Deliver(c.Wrong);
        EXPECT_EQ(sim.Machine.State(), TExchangeState::Idle);
        EXPECT_EQ(sim.Failed, 1);
        EXPECT_EQ(sim.Completed, 0);
        EXPECT_EQ(sim.Purges, 1);
        EXPECT_TRUE(sim.InQueue.empty());
        EXPECT_EQ(sim.Wire.size(), sent);  // nothing more goes out
    }
}

TEST(ExchangeMachine, HandshakeReadThatYieldsNothingFails) {
    // The three lead-ins stop at the address, command and header acknowledgements in turn,
    // covering each step that waits for one.
    const std::vector<Bytes> leadIns[] = {{}, {{ackAddress}}, {{ackAddress}, {ackCommand}}};
    for (const auto& leadIn : leadIns) {
        TExchangeSim sim;
        sim.Start(RequestFor(cmdReadGoods, subGoodsTotal));
        for (const Bytes& event : leadIn)
            sim.Deliver(event);
        // Receive is called directly with no bytes, so the returned action can be inspected. The
        // simulator does not apply it, and its counters stay as they were.
        const TExchangeAction a = sim.Machine.Receive(nullptr, 0, sim.Now);
        EXPECT_EQ(a.Outcome, TExchangeOutcome::Failure);
        EXPECT_TRUE(a.Purge);
        EXPECT_EQ(sim.Machine.State(), TExchangeState::Idle);
    }
}

TEST(ExchangeMachine, ShortReadInTheDataPhaseJustWaits) {
    TExchangeSim sim(3);
    sim.Start(RequestFor(cmdGetWeight));
    sim.Deliver({ackAddress});
    sim.Deliver({ackCommand});
    // The same empty read that fails a handshake step is harmless here: a record may come in
    // pieces, so no bytes yet means keep waiting for the silence limit.
    const TExchangeAction a = sim.Machine.Receive(nullptr, 0, sim.Now);
    EXPECT_EQ(a.Outcome, TExchangeOutcome::Running);
    EXPECT_EQ(sim.Machine.State(), TExchangeState::ReceivingData);
}

// An acknowledgement and the bytes behind it in one receive event: only the acknowledgement is
// taken; the rest waits for the next receive event.
TEST(ExchangeMachine, BurstAfterAcknowledgementWaitsForTheNextEvent) {
    TExchangeSim sim(3);
    sim.Start(RequestFor(cmdGetWeight));
    sim.Deliver({ackAddress, ackCommand, 1, 2, 3, endExchange});
    EXPECT_EQ(sim.Machine.State(), TExchangeState::AwaitCommandAck);
    // One of the six bytes was taken, leaving five. Taking the acknowledgement also sent the
    // command, so the wire already holds two bytes.
    EXPECT_EQ(sim.InQueue.size(), 5u);
    EXPECT_EQ(sim.WireValues(), (Bytes{5, cmdGetWeight}));

    sim.ReceiveEvent();  // a platform that raises an event for queued bytes goes on at once
    EXPECT_EQ(sim.Machine.State(), TExchangeState::ReceivingData);
    // The second event took the command acknowledgement; this one takes the three data bytes and
    // the end byte together.
    sim.ReceiveEvent();
    EXPECT_EQ(sim.Completed, 1);
    EXPECT_EQ(sim.Record, (Bytes{1, 2, 3}));
}

TEST(ExchangeMachine, BurstWithoutAFurtherEventFailsAtTheSilenceLimit) {
    TExchangeSim sim(3);
    sim.Start(RequestFor(cmdGetWeight));
    sim.Deliver({ackAddress, ackCommand, 1, 2, 3, endExchange});
    // Bytes that lie unread in the queue do not count as activity. The silence runs from the last
    // step taken, so the exchange is alive at 799 ms and fails at 800, and the purge drops the
    // five leftovers.
    sim.Wait(799);
    EXPECT_EQ(sim.Failed, 0);
    sim.Wait(1);
    EXPECT_EQ(sim.Failed, 1);
    EXPECT_TRUE(sim.InQueue.empty());
}

TEST(ExchangeMachine, ReadWithoutBufferDrainsAndEndsBySilence) {
    TExchangeSim sim;
    TExchangeRequest r = RequestFor(cmdGetKeys);
    // Without a buffer the machine still takes the incoming bytes off the queue but copies none,
    // so DataOffset stays 0. Even a full record of 126 bytes and the end byte do not complete the
    // exchange; it stays in the data phase until silence ends it.
    r.HasData = false;
    sim.Start(r);
    sim.Deliver({ackAddress});
    sim.Deliver({ackCommand});
    sim.Deliver(Pattern(126, 1));
    sim.Deliver({endExchange});
    EXPECT_EQ(sim.Machine.State(), TExchangeState::ReceivingData);
    EXPECT_TRUE(sim.InQueue.empty());
    EXPECT_EQ(sim.DataOffset, 0u);
    sim.Wait(800);
    EXPECT_EQ(sim.Failed, 1);
    EXPECT_EQ(sim.Completed, 0);
}

TEST(ExchangeMachine, WriteWithoutBufferFailsInsteadOfSending) {
    TExchangeSim sim;
    TExchangeRequest r = RequestFor(cmdSetLabelParams);
    // The failure comes with the command acknowledgement, when the record would be due, and needs
    // no silence. Only address and command have gone out by then.
    r.HasData = false;
    sim.Start(r);
    sim.Deliver({ackAddress});
    sim.Deliver({ackCommand});
    EXPECT_EQ(sim.Failed, 1);
    EXPECT_EQ(sim.WireValues(), (Bytes{5, cmdSetLabelParams}));
}

TEST(ExchangeMachine, CommandWithoutRowAwaitsTheEndByteRightAfterItsAcks) {
    struct {
        uint8_t Command, SubCode;
        // 2 stands for address and command, 5 for those and the three header bytes. The goods
        // commands send their header even when the sub-code has no row, because the header depends
        // on the command alone.
        size_t WireLength;
    } cases[] = {
        {0, 0, 2}, {3, 0, 2}, {4, 0, 2}, {12, 0, 2}, {255, 0, 2}, {cmdWriteGoods, 0, 5}, {cmdReadGoods, 40, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Command));
        TExchangeSim sim;
        sim.Start(RequestFor(c.Command, c.SubCode));
        sim.Deliver({ackAddress});
        sim.Deliver({ackCommand});
        // Goods commands need one acknowledgement more, for the header, before the end byte is
        // due.
        if (CommandHasHeader(c.Command)) sim.Deliver({ackCommand});
        EXPECT_EQ(sim.Machine.State(), TExchangeState::AwaitEnd);
        sim.Deliver({endExchange});
        EXPECT_EQ(sim.Completed, 1);
        EXPECT_EQ(sim.Wire.size(), c.WireLength);
    }
}

TEST(ExchangeMachine, StartWhileBusyChangesNothing) {
    TExchangeSim sim;
    sim.Start(RequestFor(cmdGetWeight));
    sim.Deliver({ackAddress});
    // The machine is called directly because the simulator's Start would set its parity back to
    // mark. The refused request must give nothing to send and leave the first exchange at its
    // step.
    const TExchangeAction again = sim.Machine.Start(RequestFor(cmdSetKeys), sim.Now);
    EXPECT_EQ(again.SendCount, 0);
    EXPECT_EQ(sim.Machine.State(), TExchangeState::AwaitCommandAck);
}

TEST(ExchangeMachine, IdleIgnoresBytesAndWakeUps) {
    TExchangeMachine m;
    const uint8_t b = ackAddress;
    // Five bytes are on offer and none is wanted: outside an exchange, nothing is taken from the
    // queue.
    EXPECT_EQ(m.BytesWanted(5), 0u);
    EXPECT_EQ(m.Receive(&b, 1, 0).Outcome, TExchangeOutcome::Running);
    // 100000 ms is far past the silence limit, yet there is no exchange to fail. The limit applies
    // only while one is running.
    EXPECT_EQ(m.Quiet(100000).Outcome, TExchangeOutcome::Running);
    EXPECT_EQ(m.WaitLimit(0), TExchangeMachine::NoLimit);
    EXPECT_EQ(m.State(), TExchangeState::Idle);
}

TEST(ExchangeMachine, ChainedExchangesStartAgainRightAfterAnOutcome) {
    TExchangeSim sim(3);
    for (int i = 0; i < 3; ++i) {
        // The simulator adds to this offset across exchanges. Without the reset, the third
        // exchange would place its record behind the three-byte buffer.
        sim.DataOffset = 0;
        sim.Start(RequestFor(cmdGetWeight));
        sim.Deliver({ackAddress});
        if (i == 1) {
            sim.Deliver({0x00});  // the middle one fails
            continue;
        }
        sim.Deliver({ackCommand});
        sim.Deliver({1, 2, 3, endExchange});
    }
    EXPECT_EQ(sim.Completed, 2);
    EXPECT_EQ(sim.Failed, 1);
    // Each exchange sent address and command, the failed one included, and each start went back to
    // mark parity: three times MS.
    EXPECT_EQ(sim.WireParities(), "MSMSMS");
}

}  // namespace
