// Several scales on one line: an address (mark parity) wakes only the scale of that number, the
// bytes after it go to that scale alone, and each scale keeps its own records and faults.
#include <gtest/gtest.h>

#include "HostBytes.h"
#include "ScaleLine.h"

namespace NVirtualScale {
namespace {

// A line of scales 1, 2 and 3 weighing 100, 200 and 300.
TScaleLine LineOfThree() {
    // The numbers are given in line order, which is also the order in which the line lists them
    // and which Reset brings back.
    TScaleLine line({1, 2, 3});
    // Taken by reference, so the weights are set in the line's own engines and not in copies.
    for (TScaleEngine& scale : line.All())
        scale.State().Weight = scale.State().ScaleNumber * 100u;
    return line;
}

// What a whole input produced on the line, summed over its bytes. It differs from a single
// engine's run in naming the scale behind each outcome.
struct TLineRun {
    TBytes Sent;
    std::vector<std::string> Outcomes;  // "scale:result" in order, the interrupted ones too
    int Foreign = 0, Stray = 0, Violations = 0;
};

// Counts what the line reports for a byte, not what each scale would say of it: address 2 is
// foreign to scales 1 and 3, yet the line reports no foreign address, because scale 2 took it.
TLineRun Feed(TScaleLine& line, const std::vector<THostByte>& input) {
    TLineRun run;
    for (const THostByte& in : input) {
        const TReaction reaction = line.OnHostByte(in.Byte, in.Parity);
        for (const TSegment& segment : reaction.Segments)
            run.Sent.insert(run.Sent.end(), segment.Bytes.begin(), segment.Bytes.end());
        // Recorded before the outcome, because an address can close one scale's exchange in the
        // same reaction that opens another's.
        if (reaction.Interrupted)
            run.Outcomes.push_back(std::to_string(reaction.Interrupted->Scale) + ":" + ResultName(TResult::Interrupted));
        if (reaction.Outcome)
            run.Outcomes.push_back(std::to_string(reaction.Outcome->Info.Scale) + ":" + ResultName(reaction.Outcome->Result));
        run.Foreign += reaction.IsAddress && !reaction.StartsExchange;
        run.Stray += reaction.Stray;
        run.Violations += reaction.ParityViolation;
    }
    return run;
}

TEST(ScaleLine, EachAddressWakesOnlyItsScale) {
    // A weight of 300 is 0x012C, so scale 3 sends 44, 1, 0. Address 4 belongs to no scale here and
    // counts as foreign; the command after it finds no open exchange and counts as both stray and
    // a parity violation. A stray byte is counted once, though three scales share the line.
    const struct {
        const char* Label;
        std::vector<THostByte> Input;
        TBytes Sent;
        std::vector<std::string> Outcomes;
        int Foreign, Stray, Violations;
    } cases[] = {
        {"SecondScaleAnswersWithItsWeight", {M(2), S(9)}, {0x77, 0x01, 200, 0, 0, 0x10}, {"2:ok"}, 0, 0, 0},
        {"ThirdThenFirst", {M(3), S(9), M(1), S(9)}, {0x77, 0x01, 44, 1, 0, 0x10, 0x77, 0x01, 100, 0, 0, 0x10},
         {"3:ok", "1:ok"}, 0, 0, 0},
        {"NumberOffTheLineStaysSilent", {M(4), S(9)}, {}, {}, 1, 1, 1},
        {"AnAddressEndsAnotherScalesExchange", {M(2), S(5), M(1), S(9)}, {0x77, 0x01, 0x77, 0x01, 100, 0, 0, 0x10},
         {"2:interrupted", "1:ok"}, 0, 0, 1},
        {"StrayByteOnAnIdleLineCountsOnce", {S(9)}, {}, {}, 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        // A new line per case, so an exchange or record from one case cannot affect the next.
        TScaleLine line = LineOfThree();
        const TLineRun run = Feed(line, c.Input);
        EXPECT_EQ(run.Sent, c.Sent);
        EXPECT_EQ(run.Outcomes, c.Outcomes);
        EXPECT_EQ(run.Foreign, c.Foreign);
        EXPECT_EQ(run.Stray, c.Stray);
        EXPECT_EQ(run.Violations, c.Violations);
        // True for the interrupted case as well: the scale that lost the line must not be left
        // waiting for its bytes.
        EXPECT_FALSE(line.InExchange());
    }
}

TEST(ScaleLine, WritesAndFaultsStayWithTheirScale) {
    TScaleLine line = LineOfThree();
    TFault silence;
    // The trigger is left at its default, which is the next exchange of the scale that holds the
    // fault.
    silence.Action = TFaultAction::Silence;
    silence.Step = TStep::Data;
    line.Find(2)->Faults().Add(silence);  // scale 2's next exchange
    // Scale 1 writes its label format and reads its weight whole: scale 2's fault waits for it.
    TLineRun run = Feed(line, {M(1), S(1), S(0xAB), S(0xCD), M(1), S(9)});
    // Two exchanges pass on scale 1 without using up the fault, so each scale counts its own.
    EXPECT_EQ(run.Outcomes, (std::vector<std::string>{"1:ok", "1:ok"}));
    EXPECT_EQ(line.Find(1)->State().LabelFormat, (TBytes{0xAB, 0xCD}));
    EXPECT_EQ(line.Find(2)->State().LabelFormat, (TBytes{0, 0}));
    EXPECT_EQ(line.Find(3)->State().LabelFormat, (TBytes{0, 0}));
    run = Feed(line, {M(2), S(9)});
    // Both acknowledgements come before the data step, so they are still sent; the weight and the
    // end are not.
    EXPECT_EQ(run.Sent, (TBytes{0x77, 0x01}));
    EXPECT_EQ(run.Outcomes, (std::vector<std::string>{"2:fault"}));
}

TEST(ScaleLine, RenumberRefusesATakenNumberAndResetRestoresTheLine) {
    TScaleLine line = LineOfThree();
    // A refused renumbering changes nothing, which is why the next line can still find the scale
    // under 2.
    EXPECT_FALSE(line.Renumber(*line.Find(2), 3));
    EXPECT_TRUE(line.Renumber(*line.Find(2), 9));
    // The scale keeps its place on the line, so 9 stands in the middle and the list is not sorted.
    EXPECT_EQ(line.NumbersText(), "1 9 3");
    // The weight of 200 set for number 2 moves along with the scale, as renumbering does not touch
    // its other state.
    EXPECT_EQ(Feed(line, {M(9), S(9)}).Sent, (TBytes{0x77, 0x01, 200, 0, 0, 0x10}));
    // Restores the numbers the line was built with, and the argument becomes the weight, replacing
    // scale 2's 200 with 5.
    line.Reset(5);
    EXPECT_EQ(line.NumbersText(), "1 2 3");
    EXPECT_EQ(line.Find(2)->State().Weight, 5u);
    EXPECT_EQ(line.First().State().ScaleNumber, 1);
}

}  // namespace
}  // namespace NVirtualScale
