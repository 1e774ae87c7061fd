// The ninth bit made from even and odd parity: the parity rule, the planner's runs and switches
// for the protocol's writes, the line time it waits, and the reading side's rule.
#include <gtest/gtest.h>
#include <bitset>
#include <string>
#include <vector>
#include "NinthBit.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr TLineParity E = TLineParity::Even;
constexpr TLineParity O = TLineParity::Odd;

struct TBitCase {
    uint8_t Byte;
    bool EvenBit;  // the parity bit even parity gives it
    TLineParity ForMark, ForSpace;
};

TEST(NinthBit, ParityBitFollowsTheCountOfOnes) {
    const TBitCase cases[] = {
        {0x00, false, O, E},  // no 1 bits
        {0x01, true, E, O},   // the scale number 1
        {0x09, false, O, E},  // the weight command
        {0x77, false, O, E},  // the address acknowledgement
        {0x80, true, E, O},
        {0xFE, true, E, O},
        {0xFF, false, O, E},
    };
    for (const TBitCase& c : cases) {
        SCOPED_TRACE(int(c.Byte));
        EXPECT_EQ(ParityBitOf(c.Byte, E), c.EvenBit);
        EXPECT_EQ(ParityBitOf(c.Byte, O), !c.EvenBit);
        EXPECT_EQ(ParityGiving(c.Byte, true), c.ForMark);
        EXPECT_EQ(ParityGiving(c.Byte, false), c.ForSpace);
    }
}

TEST(NinthBit, ReadingSideGetsBackEveryWantedBit) {
    for (int byte = 0; byte < 256; ++byte)
        for (bool wanted : {false, true})
            EXPECT_EQ(NinthBitOf(uint8_t(byte), ParityGiving(uint8_t(byte), wanted)), wanted) << byte << " " << wanted;
}

struct TRunRow {
    TLineParity Parity;
    size_t First, Count;
};

struct TPlanCase {
    const char* Label;
    Bytes Bytes_;
    Bytes Ninth;
    std::vector<TRunRow> Runs;
    TLineParity LineNow;
    size_t Switches;
};

TEST(NinthBit, PlanSwitchesOnlyWhereTheNextByteNeedsTheOtherParity) {
    const TPlanCase cases[] = {
        {"Empty", {}, {}, {}, E, 0},
        {"Address1ThenWeightCommandShareEven", {0x01, 0x09}, {1, 0}, {{E, 0, 2}}, E, 0},
        {"Address3ThenWeightCommand", {0x03, 0x09}, {1, 0}, {{O, 0, 1}, {E, 1, 1}}, E, 2},
        {"Address3FromOdd", {0x03, 0x09}, {1, 0}, {{O, 0, 1}, {E, 1, 1}}, O, 1},
        {"GoodsHeader300Sub33", {0x2C, 0x01, 0x21}, {0, 0, 0}, {{O, 0, 2}, {E, 2, 1}}, E, 2},
        {"MarkRunInTheMiddle", {0x00, 0x00, 0x00, 0x00, 0x01}, {0, 1, 1, 0, 0}, {{E, 0, 1}, {O, 1, 2}, {E, 3, 1}, {O, 4, 1}},
         E, 3},
    };
    for (const TPlanCase& c : cases) {
        SCOPED_TRACE(c.Label);
        const std::vector<TParityRun> runs = PlanNinthBit(c.Bytes_.data(), c.Ninth.data(), c.Bytes_.size());
        ASSERT_EQ(runs.size(), c.Runs.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].Parity, c.Runs[i].Parity) << i;
            EXPECT_EQ(runs[i].First, c.Runs[i].First) << i;
            EXPECT_EQ(runs[i].Count, c.Runs[i].Count) << i;
        }
        EXPECT_EQ(SwitchCount(runs, c.LineNow), c.Switches);
    }
}

// A goods record (61 bytes, all space): the runs cover it in order, each byte gets a parity bit
// of 0, neighbouring runs differ, and the switches are where the count of 1 bits changes between
// even and odd (counted here straight from the bytes).
TEST(NinthBit, GoodsRecordOf61BytesIsCoveredWithTheCountedSwitches) {
    struct TRecordCase {
        const char* Label;
        Bytes Record;
        int Switches;  // from an even line; -1: only as counted from the bytes
    };
    Bytes pattern(61), alternating(61);
    for (size_t i = 0; i < 61; ++i) {
        pattern[i] = uint8_t(i * 7 + 3);
        alternating[i] = uint8_t(i % 2 == 0 ? 0x01 : 0x00);
    }
    const TRecordCase cases[] = {
        {"Zeros", Bytes(61, 0x00), 0},
        {"AlternatingOddEven", alternating, 61},
        {"Pattern", pattern, -1},
    };
    for (const TRecordCase& c : cases) {
        SCOPED_TRACE(c.Label);
        size_t counted = 0;
        bool lineOdd = false;  // an even line
        for (uint8_t byte : c.Record) {
            const bool needsOdd = std::bitset<8>(byte).count() % 2 == 1;
            if (needsOdd != lineOdd) ++counted;
            lineOdd = needsOdd;
        }
        if (c.Switches >= 0) {
            EXPECT_EQ(counted, size_t(c.Switches));
        }
        const std::vector<TParityRun> runs = PlanNinthBit(c.Record.data(), c.Record.size(), false);
        EXPECT_EQ(SwitchCount(runs, E), counted);
        size_t next = 0;
        for (size_t r = 0; r < runs.size(); ++r) {
            EXPECT_EQ(runs[r].First, next);
            ASSERT_GT(runs[r].Count, 0u);
            if (r > 0) {
                EXPECT_NE(runs[r].Parity, runs[r - 1].Parity);
            }
            for (size_t i = runs[r].First; i < runs[r].First + runs[r].Count; ++i)
                EXPECT_FALSE(ParityBitOf(c.Record[i], runs[r].Parity)) << i;
            next += runs[r].Count;
        }
        EXPECT_EQ(next, c.Record.size());
    }
}

TEST(NinthBit, ByteTimeIsElevenBitTimesRoundedUp) {
    struct TTimeCase {
        uint32_t Baud;
        uint32_t Micros;
    };
    const TTimeCase cases[] = {{9600, 1146}, {19200, 573}, {115200, 96}, {1200, 9167}, {0, 0}};
    for (const TTimeCase& c : cases) EXPECT_EQ(ByteTimeMicros(c.Baud), c.Micros) << c.Baud;
    EXPECT_EQ(RunLineMicros(TParityRun{E, 3, 61}, 9600), 61u * 1146u);
}

}  // namespace
