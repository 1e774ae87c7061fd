/*
 * Compares the command table with a literal copy of its expected rows, then exercises the lookups
 * built on it. The comparison goes by index, so the order of the rows counts as well as their
 * contents. The later tests look up pairs that have a row, pairs that must give a null pointer,
 * and the header rule for all 256 codes. The last one pins the handshake bytes to their numeric
 * values.
 */
#include <gtest/gtest.h>
#include <string>
#include "CommandTable.h"

namespace {

struct TExpectedRow {
    uint8_t Code;
    bool Header;
    // Both bounds are inclusive: 1 to 12 accepts 12 and rejects 13. Commands without a header span
    // 0 to 255, so any sub-code finds their row.
    uint8_t SubFirst, SubLast;
    TDirection Direction;
    uint16_t Length;
    const char* Record;
};

// The scale's command set as the protocol defines it.
const TExpectedRow Expected[] = {
    {1, false, 0, 255, TDirection::Write, 2, "TLabelFormat"},
    {2, false, 0, 255, TDirection::Read, 2, "TLabelFormat"},
    {5, true, 1, 12, TDirection::Write, 48, "TInfoLine"},
    {5, true, 33, 33, TDirection::Write, 61, "TGoodsData"},
    {6, true, 1, 12, TDirection::Read, 48, "TInfoLine"},
    {6, true, 32, 32, TDirection::Read, 3, "TGoodsTotal"},
    {6, true, 33, 33, TDirection::Read, 61, "TGoodsData"},
    {7, false, 0, 255, TDirection::Write, 126, "TKeyTable"},
    {8, false, 0, 255, TDirection::Read, 126, "TKeyTable"},
    {9, false, 0, 255, TDirection::Read, 3, "TWeightData"},
    {10, false, 0, 255, TDirection::Write, 106, "TLabelParams"},
    {11, false, 0, 255, TDirection::Read, 106, "TLabelParams"},
};

TEST(CommandTable, HoldsEveryCommandOfTheProtocol) {
    // A size mismatch must stop the test here, since the loop below uses the table's size to index
    // Expected.
    ASSERT_EQ(CommandTableSize, sizeof(Expected) / sizeof(Expected[0]));
    for (size_t i = 0; i < CommandTableSize; ++i) {
        const TCommandRow& row = CommandTable[i];
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(row.Code, Expected[i].Code);
        EXPECT_EQ(row.Header, Expected[i].Header);
        EXPECT_EQ(row.SubFirst, Expected[i].SubFirst);
        EXPECT_EQ(row.SubLast, Expected[i].SubLast);
        EXPECT_EQ(row.Direction, Expected[i].Direction);
        EXPECT_EQ(row.Length, Expected[i].Length);
        EXPECT_STREQ(row.Record, Expected[i].Record);
    }
}

TEST(CommandTable, FindsTheRowOfEachGoodsSubRecord) {
    for (int sub = 1; sub <= 12; ++sub) {
        ASSERT_NE(FindCommand(cmdReadGoods, uint8_t(sub)), nullptr);
        EXPECT_EQ(FindCommand(cmdReadGoods, uint8_t(sub))->Length, 48);
        EXPECT_EQ(FindCommand(cmdWriteGoods, uint8_t(sub))->Direction, TDirection::Write);
    }
    EXPECT_EQ(FindCommand(cmdReadGoods, subGoodsTotal)->Length, 3);
    EXPECT_EQ(FindCommand(cmdReadGoods, subGoodsData)->Length, 61);
    EXPECT_EQ(FindCommand(cmdWriteGoods, subGoodsData)->Length, 61);
    EXPECT_EQ(FindCommand(cmdGetWeight, 0)->Length, 3);
}

TEST(CommandTable, PairsWithoutARowHaveNoDataPhase) {
    // The goods pairs sit at the edges of the ranges: 13 is just past 1 to 12, and 31 and 34 lie
    // on either side of 32 and 33. The goods total has a row for reading only.
    const struct {
        uint8_t Command, SubCode;
    } none[] = {{0, 0},
                {3, 0},
                {4, 0},
                {12, 0},
                {255, 0},
                {cmdWriteGoods, 0},
                {cmdWriteGoods, 13},
                {cmdWriteGoods, subGoodsTotal},
                {cmdReadGoods, 0},
                {cmdReadGoods, 31},
                {cmdReadGoods, 34}};
    for (const auto& pair : none) {
        EXPECT_EQ(FindCommand(pair.Command, pair.SubCode), nullptr) << int(pair.Command) << "/" << int(pair.SubCode);
    }
}

TEST(CommandTable, OnlyGoodsCommandsSendTheHeader) {
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int code = 0; code < 256; ++code) {
        EXPECT_EQ(CommandHasHeader(uint8_t(code)), code == cmdWriteGoods || code == cmdReadGoods) << code;
    }
}

TEST(CommandTable, HandshakeBytesAreTheScalesValues) {
    EXPECT_EQ(ackAddress, 0x77);
    EXPECT_EQ(ackCommand, 0x01);
    EXPECT_EQ(endExchange, 0x10);
}

}  // namespace
