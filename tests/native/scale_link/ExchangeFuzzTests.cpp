// Random scales against the machine: whatever bytes and timing arrive, every started exchange
// ends in exactly one outcome, the record is never overrun, and the wire follows the protocol.
#include <gtest/gtest.h>
#include <random>
#include "ExchangeSim.h"

namespace {

const uint8_t Commands[] = {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 200};
const uint8_t SubCodes[] = {0, 1, 7, 12, 13, 32, 33, 34};
// Uniformly random bytes would pass the first acknowledgement about once in 256 tries. Favouring
// these three lets many runs get into the later steps.
const uint8_t Likely[] = {ackAddress, ackCommand, endExchange};

TEST(ExchangeFuzz, EveryStartEndsInExactlyOneOutcome) {
    // The fixed seed repeats the same runs in the same build, so the run number in a failure
    // message can be replayed.
    std::mt19937 random(20240601);
    for (int run = 0; run < 20000; ++run) {
        TExchangeSim sim(126);
        TExchangeRequest r;
        r.ScaleNumber = uint8_t(random());
        r.Command = Commands[random() % sizeof(Commands)];
        r.SubCode = SubCodes[random() % sizeof(SubCodes)];
        r.GoodsNumber = uint16_t(random());
        r.HasData = random() % 8 != 0;
        sim.Start(r);
        const TCommandRow* row = FindCommand(r.Command, r.SubCode);
        int steps = 0;
        // The step cap keeps a machine that never goes idle from hanging the test.
        while (sim.Machine.State() != TExchangeState::Idle && steps++ < 400) {
            switch (random() % 4) {
            case 0: {
                std::vector<uint8_t> bytes(1 + random() % 8);
                for (uint8_t& b : bytes)
                    b = random() % 3 ? Likely[random() % 3] : uint8_t(random());
                sim.Deliver(bytes);
                break;
            }
            // Up to 130 equal bytes in one event can exceed the longest record, 126 bytes plus its
            // end byte, which tries the limit on what is copied.
            case 1: sim.Deliver(std::vector<uint8_t>(1 + random() % 130, uint8_t(random()))); break;
            case 2: sim.ReceiveEvent(); break;
            default: sim.Wait(random() % 500); break;
            }
            if (sim.Machine.State() != TExchangeState::Idle) {
                ASSERT_LE(sim.Machine.WaitLimit(sim.Now), TExchangeMachine::SilenceLimit);
            }
            ASSERT_LE(sim.Outcomes(), 1);
        }
        // A run that used up its steps is still open; 800 ms of silence must close it.
        if (sim.Machine.State() != TExchangeState::Idle) sim.Wait(800);
        ASSERT_EQ(sim.Machine.State(), TExchangeState::Idle);
        ASSERT_EQ(sim.Outcomes(), 1) << "run " << run;
        // Without a row there is no data phase, so the record pointer may not move at all.
        const size_t length = row ? row->Length : 0;
        ASSERT_LE(sim.DataOffset, length);
        if (sim.Completed && row && row->Direction == TDirection::Read) {
            ASSERT_EQ(sim.DataOffset, length);
        }
        // The wire: the address with mark parity, then space parity only; at most the whole
        // sequence of the command.
        ASSERT_GE(sim.Wire.size(), 1u);
        ASSERT_EQ(sim.Wire[0].Value, r.ScaleNumber);
        ASSERT_EQ(sim.Wire[0].Parity, TParity::Mark);
        for (size_t i = 1; i < sim.Wire.size(); ++i)
            ASSERT_EQ(sim.Wire[i].Parity, TParity::Space);
        // Address and command make 2 bytes, and the header adds 3. Writing goods data can
        // therefore reach 2 + 3 + 61 = 66 bytes, while a failed exchange may stop after the
        // address alone.
        size_t most = 2 + (CommandHasHeader(r.Command) ? 3 : 0);
        if (row && row->Direction == TDirection::Write) most += row->Length;
        ASSERT_LE(sim.Wire.size(), most);
        if (sim.Wire.size() > 1) {
            ASSERT_EQ(sim.Wire[1].Value, r.Command);
        }
    }
}

}  // namespace
