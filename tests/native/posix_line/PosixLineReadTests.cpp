// The read's slice and gap, the queue's count and the purge, on the real pty. Timing margins are
// wide: the machine is shared and loaded.
#include "PosixLineTest.h"

namespace NPosixLineTest {
namespace {

using NVirtualScaleClient::TFaultAction;
using NVirtualScaleClient::TFaultStep;
using TClock = std::chrono::steady_clock;

TEST_F(TPosixLineTest, SliceEndsAReadThatGetsNothing) {
    uint8_t buffer[4];
    uint32_t got = 99;
    const auto start = TClock::now();
    ASSERT_TRUE(Line->Read(buffer, sizeof buffer, SliceMs, GapMs, got));
    const double took = MsSince(start);
    EXPECT_EQ(got, 0u);
    EXPECT_GE(took, double(SliceMs));
    EXPECT_LT(took, SliceMs + 100.0);
}

// A weight read whose record stops after its first byte: a gap shorter than the pause ends the
// read with that byte, long before its slice; a longer one waits through the pause.
struct TGapRow {
    const char* Label;
    uint32_t GapMs;
    unsigned PauseMs;
    uint32_t FirstRead;  // bytes of the first read (the record's 3 and the end byte: 4)
    double AtLeastMs, BelowMs;
};

const TGapRow GapRows[] = {
    {"a gap shorter than the pause ends the read", GapMs, 200, 1, GapMs, 150},
    {"a gap longer than the pause does not", 400, 60, 4, 60, 400},
};

TEST_F(TPosixLineTest, GapAfterTheLastByteEndsARead) {
    for (const TGapRow& row : GapRows) {
        SCOPED_TRACE(row.Label);
        Scale->SetWeight(0x030201);
        Scale->AddFault(TFaultAction::Pause(1, row.PauseMs));
        TBytes received;
        ASSERT_TRUE(NScaleWire::RunHandshake(*Line, {1, 9, {}, {}, 3}, received));
        uint8_t buffer[4] = {};
        uint32_t got = 0;
        const auto start = TClock::now();
        ASSERT_TRUE(Line->Read(buffer, 4, 1000, row.GapMs, got));
        const double took = MsSince(start);
        EXPECT_EQ(got, row.FirstRead);
        EXPECT_GE(took, row.AtLeastMs);
        EXPECT_LT(took, row.BelowMs);
        uint32_t more = 0;
        ASSERT_TRUE(Line->Read(buffer + got, 4 - got, 1000, row.GapMs, more));
        EXPECT_EQ(TBytes(buffer, buffer + got + more), (TBytes{0x01, 0x02, 0x03, 0x10}));
    }
}

// The scale answers its command in one write: the acknowledgement, the record and the end byte.
// Once the first has come the other four wait in the queue; the purge drops them, and the next
// exchange runs as if they had never been.
TEST_F(TPosixLineTest, QueryCountsWhatWaitsAndPurgeDropsIt) {
    Scale->AddFault(TFaultAction::Burst(TFaultStep::CommandAck));
    SetNinthBit(*Line, true);
    Send(*Line, {1});
    ASSERT_EQ(Receive(*Line, 1), TBytes{0x77});
    SetNinthBit(*Line, false);
    Send(*Line, {9});
    ASSERT_EQ(Receive(*Line, 1), TBytes{0x01});
    uint32_t queued = 0, errors = 99;
    ASSERT_TRUE(Line->Query(queued, errors));
    EXPECT_EQ(queued, 4u);
    EXPECT_EQ(errors, 0u);  // a pty keeps no error counts

    ASSERT_TRUE(Line->Purge(true, false));
    ASSERT_TRUE(Line->Query(queued, errors));
    EXPECT_EQ(queued, 0u);
    uint8_t buffer[4];
    uint32_t got = 99;
    ASSERT_TRUE(Line->Read(buffer, sizeof buffer, SliceMs, GapMs, got));
    EXPECT_EQ(got, 0u);
    // The other queue and both: nothing to drop on a pty, but the calls are taken.
    EXPECT_TRUE(Line->Purge(false, true));
    EXPECT_TRUE(Line->Purge(true, true));
    EXPECT_TRUE(Line->Purge(false, false));

    Scale->SetWeight(7);
    EXPECT_EQ(Exchange({1, 9, {}, {}, 3}), (TBytes{0x77, 0x01, 0x07, 0x00, 0x00, 0x10}));
}

}  // namespace
}  // namespace NPosixLineTest
