// Every row of the command table against the virtual scale: the exact bytes on the wire with
// their parity, and every record byte for byte where it belongs.
#include <gtest/gtest.h>
#include <functional>
#include "MainThreadPump.h"
#include "PortHarness.h"
#include "CommandTable.h"

namespace {

constexpr int Com = 11;

struct TRowCase {
    const char* Label;
    uint8_t Command;
    uint8_t SubCode;
    uint16_t Goods;
};

const TRowCase Rows[] = {
    {"SetLabelFormat", cmdSetLabelFormat, 0, 0},
    {"GetLabelFormat", cmdGetLabelFormat, 0, 0},
    {"WriteInfoLine1", cmdWriteGoods, 1, 0x0134},
    {"WriteInfoLine12", cmdWriteGoods, 12, 0xFF02},
    {"WriteGoodsData", cmdWriteGoods, 33, 0x1077},
    {"ReadInfoLine1", cmdReadGoods, 1, 0x0134},
    {"ReadInfoLine12", cmdReadGoods, 12, 0xFF02},
    {"ReadGoodsTotal", cmdReadGoods, 32, 0x0110},
    {"ReadGoodsData", cmdReadGoods, 33, 0x1077},
    {"SetKeys", cmdSetKeys, 0, 0},
    {"GetKeys", cmdGetKeys, 0, 0},
    {"GetWeight", cmdGetWeight, 0, 0},
    {"SetLabelParams", cmdSetLabelParams, 0, 0},
    {"GetLabelParams", cmdGetLabelParams, 0, 0},
};

// A record that holds the handshake values too: they must be taken as data.
TBytes Pattern(size_t length, uint8_t seed) {
    TBytes bytes(length);
    const uint8_t special[] = {ackAddress, ackCommand, endExchange};
    for (size_t i = 0; i < length; ++i)
        bytes[i] = i % 5 == 1 ? special[i % 3] : uint8_t(seed + i * 13);
    return bytes;
}

// The scale's copy of the record that the row moves.
TBytes ScaleRecord(TVirtualScale& scale, const TRowCase& row) {
    switch (row.Command) {
    case cmdSetLabelFormat:
    case cmdGetLabelFormat: return scale.LabelFormat();
    case cmdSetKeys:
    case cmdGetKeys: return scale.KeyTable();
    case cmdSetLabelParams:
    case cmdGetLabelParams: return scale.LabelParams();
    case cmdGetWeight: {
        const uint32_t w = scale.Weight();
        return {uint8_t(w), uint8_t(w >> 8), uint8_t(w >> 16)};
    }
    default:
        if (row.SubCode == subGoodsData) return scale.GoodsMain(row.Goods);
        if (row.SubCode == subGoodsTotal) return scale.GoodsTotal(row.Goods);
        return scale.GoodsLine(row.Goods, row.SubCode);
    }
}

void SetScaleRecord(TVirtualScale& scale, const TRowCase& row, const TBytes& bytes) {
    switch (row.Command) {
    case cmdSetLabelFormat:
    case cmdGetLabelFormat: return scale.SetLabelFormat(bytes);
    case cmdSetKeys:
    case cmdGetKeys: return scale.SetKeyTable(bytes);
    case cmdSetLabelParams:
    case cmdGetLabelParams: return scale.SetLabelParams(bytes);
    case cmdGetWeight: return scale.SetWeight(bytes[0] | (bytes[1] << 8) | (uint32_t(bytes[2]) << 16));
    default:
        if (row.SubCode == subGoodsData) return scale.SetGoodsMain(row.Goods, bytes);
        if (row.SubCode == subGoodsTotal) return scale.SetGoodsTotal(row.Goods, bytes);
        return scale.SetGoodsLine(row.Goods, row.SubCode, bytes);
    }
}

// How the scale paces its answers.
enum class TTiming {
    Line,      // 9600-baud byte gaps: a read record arrives in many pieces
    Instant,   // each answer in one piece, the end byte in a piece of its own
    BurstData  // the record and the end byte in one piece
};

void RunRow(TPortHarness& h, const TRowCase& row, TTiming timing) {
    TVirtualScale& scale = ScaleOn(Com);
    const TCommandRow* command = FindCommand(row.Command, row.SubCode);
    ASSERT_NE(command, nullptr);
    const bool write = command->Direction == TDirection::Write;
    const TBytes record = Pattern(command->Length, uint8_t(row.Command * 31 + row.SubCode + int(timing)));
    // The buffer sits inside a larger one: nothing outside the record may change.
    TBytes buffer(command->Length + 8, 0xEE);
    uint8_t* data = buffer.data() + 4;
    if (write) {
        std::copy(record.begin(), record.end(), data);
        SetScaleRecord(scale, row, TBytes(command->Length, 0));
    } else {
        SetScaleRecord(scale, row, record);
    }
    if (timing == TTiming::Instant) scale.SetInstant(true);
    if (timing == TTiming::BurstData) scale.AddFault(TFaultAction::Burst(TFaultStep::Data));

    const TRunResult r = h.Run(row.Command, row.SubCode, row.Goods, data);
    ASSERT_TRUE(r.Started);
    EXPECT_EQ(r.Completions, 1);
    EXPECT_EQ(r.Failures, 0);

    std::vector<THostByte> expected = {{ScaleAddress, 'm'}, {row.Command, 's'}};
    if (command->Header) {
        expected.insert(expected.end(),
                        {{uint8_t(row.Goods & 0xFF), 's'}, {uint8_t(row.Goods >> 8), 's'}, {row.SubCode, 's'}});
    }
    if (write) {
        for (uint8_t b : record)
            expected.push_back({b, 's'});
    }
    const std::vector<THostByte> wire = HostBytes(scale);
    EXPECT_EQ(wire, expected) << "wire:     " << Describe(wire) << "\nexpected: " << Describe(expected);

    EXPECT_EQ(TBytes(data, data + command->Length), record);
    EXPECT_EQ(TBytes(buffer.begin(), buffer.begin() + 4), TBytes(4, 0xEE));
    EXPECT_EQ(TBytes(buffer.end() - 4, buffer.end()), TBytes(4, 0xEE));
    if (write) {
        EXPECT_EQ(ScaleRecord(scale, row), record);
    }
    // A read hands back one record length of bytes; a write none.
    EXPECT_EQ(h.Last.Received.Length, write ? 0 : command->Length);
}

TEST(ExchangeWire, EveryCommandRowRunsEndToEndAtLineSpeed) {
    ScaleOn(Com);
    TPortHarness h;
    h.Open(Com);
    for (const TRowCase& row : Rows) {
        SCOPED_TRACE(row.Label);
        RunRow(h, row, TTiming::Line);
    }
}

TEST(ExchangeWire, EveryCommandRowRunsEndToEndWithInstantAnswers) {
    ScaleOn(Com);
    TPortHarness h;
    h.Open(Com);
    for (const TRowCase& row : Rows) {
        SCOPED_TRACE(row.Label);
        RunRow(h, row, TTiming::Instant);
    }
}

TEST(ExchangeWire, ReadRecordAndEndByteInOnePieceComplete) {
    ScaleOn(Com);
    TPortHarness h;
    h.Open(Com);
    for (const TRowCase& row : Rows) {
        if (FindCommand(row.Command, row.SubCode)->Direction != TDirection::Read) continue;
        SCOPED_TRACE(row.Label);
        RunRow(h, row, TTiming::BurstData);
    }
}

// A goods transfer's way: each handler starts the next exchange at once.
TEST(ExchangeWire, HandlerThatStartsTheNextExchangeChainsThem) {
    TVirtualScale& scale = ScaleOn(Com);
    scale.SetInstant(true);
    for (int line = 1; line <= 12; ++line)
        scale.SetGoodsLine(500, line, Pattern(48, uint8_t(line)));
    TPortHarness h;
    h.Open(Com);
    std::vector<TBytes> lines(12, TBytes(48, 0));
    int next = 1;
    int done = 0;
    h.OnEnd = [&](const TExchangeResult& end) {
        if (!end.Complete) return;
        ++done;
        if (++next <= 12) EXPECT_TRUE(h.Start(cmdReadGoods, uint8_t(next), 500, lines[next - 1].data()));
    };
    EXPECT_TRUE(h.Start(cmdReadGoods, uint8_t(next), 500, lines[next - 1].data()));
    EXPECT_TRUE(MainThreadPump::PumpUntil([&] { return done == 12 || h.Failures > 0; }, 10000));
    EXPECT_EQ(done, 12);
    EXPECT_EQ(h.Failures, 0);
    for (int line = 1; line <= 12; ++line)
        EXPECT_EQ(lines[line - 1], Pattern(48, uint8_t(line))) << line;
}

}  // namespace
