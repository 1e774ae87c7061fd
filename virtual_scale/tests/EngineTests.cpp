// The protocol engine, byte by byte, without I/O or time.
#include <gtest/gtest.h>

#include <functional>

#include "HostBytes.h"
#include "ScaleEngine.h"

namespace NVirtualScale {
namespace {

// Fills a record with seed, seed + 7, seed + 14 and so on, wrapping at 256; Pattern(4, 3) gives 3,
// 10, 17, 24. As 7 shares no factor with 256, no value repeats within 256 bytes, so a record that
// is shifted, cut or stored twice over does not compare equal to the one expected.
TBytes Pattern(std::size_t size, std::uint8_t seed) {
    TBytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

// Gives record bytes the space parity that marks them as following an address. With mark parity
// the engine would take the first of them as a new address and break off the exchange.
std::vector<THostByte> Spaced(const TBytes& bytes) {
    std::vector<THostByte> out;
    for (std::uint8_t b : bytes)
        out.push_back(S(b));
    return out;
}

// Flattens its parts in order, so a table row can put a short hand-written header in front of a
// long generated record.
std::vector<THostByte> Join(std::initializer_list<std::vector<THostByte>> parts) {
    std::vector<THostByte> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The same flattening for plain bytes, used to wrap a whole record in the acknowledgements
// expected around it.
TBytes JoinBytes(std::initializer_list<TBytes> parts) {
    TBytes out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// What feeding a byte sequence produced, summed over all reactions.
struct TRun {
    // Segment boundaries are lost here; a check that depends on them, or on delays, has to look in
    // Reactions.
    TBytes Sent;
    std::vector<TResult> Results;
    int Violations = 0;
    int Stray = 0;
    // Counts address bytes that opened no exchange, such as one carrying another scale's number.
    int Foreign = 0;
    // One entry per input byte, at the same index: for M(1), S(9), entry 0 answers the address and
    // entry 1 the command.
    std::vector<TReaction> Reactions;
};

// Plays the input into the engine without resetting it, so an exchange left open by one call goes
// on in the next. That lets a test stop halfway through a header, or run a second exchange after a
// fault.
TRun Feed(TScaleEngine& engine, const std::vector<THostByte>& input) {
    TRun run;
    for (const THostByte& in : input) {
        TReaction reaction = engine.OnHostByte(in.Byte, in.Parity);
        for (const TSegment& segment : reaction.Segments) {
            run.Sent.insert(run.Sent.end(), segment.Bytes.begin(), segment.Bytes.end());
        }
        // One mark byte can both end an old exchange and begin a new one, so the interruption is
        // recorded before any outcome of the same reaction, keeping Results in the order of
        // events.
        if (reaction.Interrupted) run.Results.push_back(TResult::Interrupted);
        if (reaction.Outcome) run.Results.push_back(reaction.Outcome->Result);
        run.Violations += reaction.ParityViolation;
        run.Stray += reaction.Stray;
        run.Foreign += reaction.IsAddress && !reaction.StartsExchange;
        // The move has to come last, since every line above still reads from the reaction.
        run.Reactions.push_back(std::move(reaction));
    }
    return run;
}

// These records differ in seed, so one returned in place of another fails the comparison. They
// must stay above the tables that copy them: objects at namespace scope in one source file are
// initialised in the order they are defined.
const TBytes Main61 = Pattern(GoodsMainSize, 3);
const TBytes Line48 = Pattern(InfoLineSize, 9);
const TBytes Keys126 = Pattern(KeyTableSize, 1);
const TBytes Params106 = Pattern(LabelParamsSize, 5);

// One row of the exchange table. Setup and Check may be nullptr, which leaves the std::function
// empty and makes the test skip it. Rows are filled by position, so a new field has to be added to
// all of them in the same place.
struct TExchangeCase {
    const char* Label;
    std::function<void(TScaleState&)> Setup;
    std::vector<THostByte> Input;
    // The complete answer over the whole input, so an extra byte fails a row just as a missing one
    // does.
    TBytes Expected;
    std::vector<TResult> Results;
    int Violations;
    std::function<void(const TScaleState&)> Check;
};

// A full answer is 0x77 for the address, 0x01 for the command, another 0x01 after a goods header,
// the record if one is read, then 0x10. Command 5 writes a goods record and 6 reads one; both take
// the goods number low byte first and then a sub-record number. A weight of 0x123456 goes out as
// 0x56, 0x34, 0x12.
const std::vector<TExchangeCase> ExchangeCases = {
    {"WeightReadSendsLittleEndian",
     [](TScaleState& s) { s.Weight = 0x123456; },
     {M(1), S(9)},
     {0x77, 0x01, 0x56, 0x34, 0x12, 0x10},
     {TResult::Ok},
     0,
     nullptr},
    {"OtherScaleNumberStaysSilent", nullptr, {M(2), S(9)}, {}, {}, 1, nullptr},
    {"OwnNumberIsSettable",
     [](TScaleState& s) {
         // The number is changed after the engine was built, so the row passes only if the engine
         // matches addresses against its current state and not against a number taken at
         // construction.
         s.ScaleNumber = 200;
         s.Weight = 7;
     },
     {M(200), S(9)},
     {0x77, 0x01, 0x07, 0x00, 0x00, 0x10},
     {TResult::Ok},
     0,
     nullptr},
    {"LabelFormatWriteStores",
     nullptr,
     {M(1), S(1), S(0xAA), S(0xBB)},
     {0x77, 0x01, 0x10},
     {TResult::Ok},
     0,
     [](const TScaleState& s) {
         // The extra parentheses are needed because the preprocessor does not treat braces as
         // grouping and would split the macro's arguments at the comma.
         EXPECT_EQ(s.LabelFormat, (TBytes{0xAA, 0xBB}));
     }},
    {"LabelFormatRead",
     [](TScaleState& s) {
         // Unlike the weight, these two bytes are sent in the order they are stored: 0x12, then
         // 0x34.
         s.LabelFormat = {0x12, 0x34};
     },
     {M(1), S(2)},
     {0x77, 0x01, 0x12, 0x34, 0x10},
     {TResult::Ok},
     0,
     nullptr},
    {"KeyTableWriteStores",
     nullptr,
     Join({{M(1), S(7)}, Spaced(Keys126)}),
     {0x77, 0x01, 0x10},
     {TResult::Ok},
     0,
     [](const TScaleState& s) { EXPECT_EQ(s.KeyTable, Keys126); }},
    {"KeyTableRead",
     [](TScaleState& s) { s.KeyTable = Keys126; },
     {M(1), S(8)},
     JoinBytes({{0x77, 0x01}, Keys126, {0x10}}),
     {TResult::Ok},
     0,
     nullptr},
    {"LabelParamsWriteStores",
     nullptr,
     Join({{M(1), S(10)}, Spaced(Params106)}),
     {0x77, 0x01, 0x10},
     {TResult::Ok},
     0,
     [](const TScaleState& s) { EXPECT_EQ(s.LabelParams, Params106); }},
    {"LabelParamsRead",
     [](TScaleState& s) { s.LabelParams = Params106; },
     {M(1), S(11)},
     JoinBytes({{0x77, 0x01}, Params106, {0x10}}),
     {TResult::Ok},
     0,
     nullptr},
    {"GoodsMainWriteStoresUnderNumber",
     nullptr,
     Join({{M(1), S(5), S(0x34), S(0x12), S(33)}, Spaced(Main61)}),
     {0x77, 0x01, 0x01, 0x10},
     {TResult::Ok},
     0,
     [](const TScaleState& s) {
         // The header bytes 0x34, 0x12 form goods number 0x1234, and sub-record 33 selects Main.
         // Swapped bytes would store the record under 0x3412 and leave this one zero.
         EXPECT_EQ(s.Goods(0x1234).Main, Main61);
         EXPECT_EQ(s.HostWrittenGoodsCount(), 1u);
     }},
    {"GoodsInfoLineWriteStoresThatLine",
     nullptr,
     Join({{M(1), S(5), S(7), S(0), S(12)}, Spaced(Line48)}),
     {0x77, 0x01, 0x01, 0x10},
     {TResult::Ok},
     0,
     [](const TScaleState& s) {
         // Info lines are numbered from 1 on the wire and from 0 in the state, so sub-record 12
         // lands in Lines[11].
         EXPECT_EQ(s.Goods(7).Lines[11], Line48);
         // A line the host did not write still has its full length, filled with zeros.
         EXPECT_EQ(s.Goods(7).Lines[0], TBytes(InfoLineSize, 0));
     }},
    {"GoodsMainRead",
     [](TScaleState& s) { s.MutableGoods(65535).Main = Main61; },
     {M(1), S(6), S(0xFF), S(0xFF), S(33)},
     JoinBytes({{0x77, 0x01, 0x01}, Main61, {0x10}}),
     {TResult::Ok},
     0,
     nullptr},
    {"GoodsInfoLineRead",
     [](TScaleState& s) { s.MutableGoods(3).Lines[2] = Line48; },
     {M(1), S(6), S(3), S(0), S(3)},
     JoinBytes({{0x77, 0x01, 0x01}, Line48, {0x10}}),
     {TResult::Ok},
     0,
     nullptr},
    {"GoodsTotalRead",
     [](TScaleState& s) {
         // The total is set through the state because the host cannot write it: sub-record 32 is
         // readable with command 6, while command 5 refuses it after the command acknowledgement.
         s.MutableGoods(3).Total = {1, 2, 3};
     },
     {M(1), S(6), S(3), S(0), S(32)},
     {0x77, 0x01, 0x01, 1, 2, 3, 0x10},
     {TResult::Ok},
     0,
     nullptr},
    {"NeverWrittenGoodsReadsZeros",
     nullptr,
     {M(1), S(6), S(9), S(9), S(33)},
     JoinBytes({{0x77, 0x01, 0x01}, TBytes(GoodsMainSize, 0), {0x10}}),
     {TResult::Ok},
     0,
     nullptr},
    {"UnknownCommandGoesSilentAfterAddressAck", nullptr, {M(1), S(3)}, {0x77}, {TResult::UnknownCommand}, 0, nullptr},
    {"UnknownSubRecordGoesSilentAfterCommandAck",
     nullptr,
     {M(1), S(6), S(1), S(0), S(40)},
     {0x77, 0x01},
     {TResult::UnknownRecord},
     0,
     nullptr},
    {"TotalCannotBeWritten",
     nullptr,
     {M(1), S(5), S(1), S(0), S(32)},
     {0x77, 0x01},
     {TResult::UnknownRecord},
     0,
     nullptr},
    {"BackToBackExchanges",
     [](TScaleState& s) { s.Weight = 1; },
     {M(1), S(9), M(1), S(9)},
     {0x77, 0x01, 0x01, 0x00, 0x00, 0x10, 0x77, 0x01, 0x01, 0x00, 0x00, 0x10},
     {TResult::Ok, TResult::Ok},
     0,
     nullptr},
    {"AddressWithSpaceParityIsIgnored", nullptr, {S(1), S(9)}, {}, {}, 2, nullptr},
    {"CommandWithMarkParityIsTakenAsNewAddress", nullptr, {M(1), M(9)}, {0x77}, {TResult::Interrupted}, 1, nullptr},
    {"CommandWithoutStickParityCountsButIsServed",
     nullptr,
     {M(1), O(9)},
     {0x77, 0x01, 0, 0, 0, 0x10},
     {TResult::Ok},
     1,
     nullptr},
    {"MarkByteMidRecordRestartsExchange",
     nullptr,
     {M(1), S(1), S(0xAA), M(1), S(9)},
     {0x77, 0x01, 0x77, 0x01, 0, 0, 0, 0x10},
     {TResult::Interrupted, TResult::Ok},
     1,
     [](const TScaleState& s) { EXPECT_EQ(s.LabelFormat, TBytes(2, 0)); }},
};

TEST(ScaleEngine, ExchangeTable) {
    for (const TExchangeCase& row : ExchangeCases) {
        SCOPED_TRACE(row.Label);
        // A new engine for each row keeps records, scale number and open exchanges of one row out
        // of the next.
        TScaleEngine engine;
        if (row.Setup) row.Setup(engine.State());
        const TRun run = Feed(engine, row.Input);
        EXPECT_EQ(run.Sent, row.Expected);
        EXPECT_EQ(run.Results, row.Results);
        EXPECT_EQ(run.Violations, row.Violations);
        // Holds for the failing rows too: an unknown command or sub-record closes the exchange
        // instead of leaving the engine waiting for more bytes.
        EXPECT_FALSE(engine.InExchange());
        if (row.Check) row.Check(engine.State());
    }
}

TEST(ScaleEngine, AbandonReportsTheOpenExchange) {
    TScaleEngine engine;
    // Stops after the two bytes of goods number 2, one byte short of the sub-record that completes
    // the header. The number is therefore still reported as -1.
    Feed(engine, {M(1), S(5), S(2), S(0)});
    ASSERT_TRUE(engine.InExchange());
    const auto info = engine.Abandon();
    // ASSERT stops the test here, because the next lines dereference the optional.
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Command, 5);
    EXPECT_EQ(info->Goods, -1);  // header incomplete
    EXPECT_FALSE(engine.InExchange());
    // The first call closed the exchange, so a second one has nothing to report.
    EXPECT_FALSE(engine.Abandon());
}

// One row of the fault table. The test arms the fault for the next exchange on a scale weighing
// 0x123456, then plays Input.
struct TFaultCase {
    const char* Label;
    const char* Fault;  // words after "fault add next 1"
    std::vector<THostByte> Input;
    TBytes Expected;
    // Compared with the last result of the run.
    TResult Result;
    std::function<void(const TRun&, const TScaleState&)> Check;
};

const std::vector<THostByte> WeightRead = {M(1), S(9)};
// Writes Main of goods 4; used to show that a fault in the answer does not undo a write already
// received.
const std::vector<THostByte> MainWrite = Join({{M(1), S(5), S(4), S(0), S(33)}, Spaced(Main61)});

// Silence, wrong and cut end the answer at their step and give Fault: "cut 2" sends 0x56, 0x34 of
// the weight and no 0x10. Delay, burst, double and pause let the exchange finish with Ok. With the
// address acknowledgement silenced no exchange is open, so the command byte after it counts as
// stray.
const std::vector<TFaultCase> FaultCases = {
    {"SilenceAtAddressAck",
     "silence addr-ack",
     WeightRead,
     {},
     TResult::Fault,
     [](const TRun& run, const TScaleState&) { EXPECT_EQ(run.Stray, 1); }},
    {"SilenceAtCommandAck", "silence cmd-ack", WeightRead, {0x77}, TResult::Fault, nullptr},
    {"SilenceAtData", "silence data", WeightRead, {0x77, 0x01}, TResult::Fault, nullptr},
    {"SilenceAtEnd", "silence end", WeightRead, {0x77, 0x01, 0x56, 0x34, 0x12}, TResult::Fault, nullptr},
    {"SilenceAtHeaderAck",
     "silence header-ack",
     {M(1), S(6), S(1), S(0), S(33)},
     {0x77, 0x01},
     TResult::Fault,
     nullptr},
    {"SilenceAtEndStillStoresTheWrite",
     "silence end",
     MainWrite,
     {0x77, 0x01, 0x01},
     TResult::Fault,
     [](const TRun&, const TScaleState& s) { EXPECT_EQ(s.Goods(4).Main, Main61); }},
    {"WrongAddressAck", "wrong addr-ack 85", WeightRead, {0x55}, TResult::Fault, nullptr},
    {"WrongCommandAck", "wrong cmd-ack 2", WeightRead, {0x77, 0x02}, TResult::Fault, nullptr},
    {"WrongEnd", "wrong end 17", WeightRead, {0x77, 0x01, 0x56, 0x34, 0x12, 0x11}, TResult::Fault, nullptr},
    {"CutRecord", "cut 2", WeightRead, {0x77, 0x01, 0x56, 0x34}, TResult::Fault, nullptr},
    {"CutAtZero", "cut 0", WeightRead, {0x77, 0x01}, TResult::Fault, nullptr},
    {"DelayMarksTheStep",
     "delay data 250",
     WeightRead,
     {0x77, 0x01, 0x56, 0x34, 0x12, 0x10},
     TResult::Ok,
     [](const TRun& run, const TScaleState&) {
         // Entry 1 is the reaction to the command byte, which for a weight read carries the
         // command acknowledgement, the data and the end as three segments.
         const auto& segments = run.Reactions[1].Segments;
         // Guards the indexing below. A failed ASSERT inside this lambda leaves the lambda alone;
         // the table test carries on with the row.
         ASSERT_EQ(segments.size(), 3u);
         EXPECT_EQ(segments[0].DelayMs, 0u);
         EXPECT_EQ(segments[1].DelayMs, 250u);
     }},
    {"BurstMarksTheStep",
     "burst cmd-ack",
     WeightRead,
     {0x77, 0x01, 0x56, 0x34, 0x12, 0x10},
     TResult::Ok,
     [](const TRun& run, const TScaleState&) { EXPECT_TRUE(run.Reactions[1].Segments[0].Burst); }},
    {"DoubleSendsTheAcknowledgementTwice",
     "double cmd-ack",
     WeightRead,
     {0x77, 0x01, 0x01, 0x56, 0x34, 0x12, 0x10},
     TResult::Ok,
     nullptr},
    {"PauseSplitsTheRecord",
     "pause 1 300",
     WeightRead,
     {0x77, 0x01, 0x56, 0x34, 0x12, 0x10},
     TResult::Ok,
     [](const TRun& run, const TScaleState&) {
         const auto& segments = run.Reactions[1].Segments;
         // "pause 1 300" splits the record after one byte, so the segments are acknowledgement,
         // 0x56, then 0x34 with 0x12 after 300 ms, and the end.
         ASSERT_EQ(segments.size(), 4u);
         EXPECT_EQ(segments[1].Bytes, TBytes({0x56}));
         EXPECT_EQ(segments[1].DelayMs, 0u);
         EXPECT_EQ(segments[2].Bytes, TBytes({0x34, 0x12}));
         EXPECT_EQ(segments[2].DelayMs, 300u);
     }},
    {"UnplugBeforeData",
     "unplug data 400",
     WeightRead,
     {0x77, 0x01},
     TResult::Unplugged,
     [](const TRun& run, const TScaleState&) {
         ASSERT_TRUE(run.Reactions[1].UnplugReplugMs);
         EXPECT_EQ(*run.Reactions[1].UnplugReplugMs, 400u);
     }},
    {"FaultOnStepNotInExchangeDoesNothing",
     "silence header-ack",
     WeightRead,
     {0x77, 0x01, 0x56, 0x34, 0x12, 0x10},
     TResult::Ok,
     nullptr},
};

TEST(ScaleEngine, FaultTable) {
    for (const TFaultCase& row : FaultCases) {
        SCOPED_TRACE(row.Label);
        TScaleEngine engine;
        engine.State().Weight = 0x123456;
        std::string error;
        std::vector<std::string> words = {"next", "1"};
        // Splits the fault words at single spaces: "silence data" gives "silence" from 0 to 7,
        // then "data" from 8 to 12, and at becomes 13, which ends the loop. Two spaces in a row
        // would yield an empty word.
        for (std::size_t at = 0, next; at < std::string(row.Fault).size(); at = next + 1) {
            const std::string text = row.Fault;
            next = text.find(' ', at);
            // Without this, next + 1 would wrap from npos to 0 and the loop would start over for
            // ever.
            if (next == std::string::npos) next = text.size();
            words.push_back(text.substr(at, next - at));
        }
        const auto fault = ParseFault(words, error);
        ASSERT_TRUE(fault) << error;
        // Armed before any input, since "next 1" counts exchanges from this point.
        engine.Faults().Add(*fault);
        const TRun run = Feed(engine, row.Input);
        EXPECT_EQ(run.Sent, row.Expected);
        // Calling back() on an empty vector is undefined, so the row must stop here if nothing was
        // reported.
        ASSERT_FALSE(run.Results.empty());
        EXPECT_EQ(run.Results.back(), row.Result);
        EXPECT_FALSE(engine.InExchange());
        if (row.Check) row.Check(run, engine.State());
        // A one-shot fault is used up: the next exchange is clean.
        const TRun after = Feed(engine, WeightRead);
        // Even a fault whose step does not occur, such as "header-ack" in a weight read, is spent
        // by that exchange, and an unplug leaves the engine able to answer again.
        EXPECT_EQ(after.Sent, (TBytes{0x77, 0x01, 0x56, 0x34, 0x12, 0x10}));
    }
}

}  // namespace
}  // namespace NVirtualScale
