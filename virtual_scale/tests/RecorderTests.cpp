// Statistics, logs and turnaround summaries.
#include <gtest/gtest.h>

#include "Recorder.h"

namespace NVirtualScale {
namespace {

struct TSummaryCase {
    const char* Label;
    std::vector<std::int64_t> Samples;
    std::size_t Count;
    std::int64_t Median, P99, Max;
};

// Built in descending order, so the expected figures only come out if Summarise does not rely on
// sorted input.
std::vector<std::int64_t> OneToHundred() {
    std::vector<std::int64_t> samples;
    for (int i = 100; i >= 1; --i)
        samples.push_back(i);
    return samples;
}

// The figures fit a rank rounded up: for two samples the median is the first, 10, and for ten
// samples the 99th percentile is rank 9.9, hence the tenth, 5000. The single outlier leaves the
// median at 5.
const TSummaryCase SummaryCases[] = {
    {"Empty", {}, 0, 0, 0, 0},
    {"One", {42}, 1, 42, 42, 42},
    {"TwoTakesLowerMedian", {10, 20}, 2, 10, 20, 20},
    {"OneToHundredUnsorted", OneToHundred(), 100, 50, 99, 100},
    {"OutlierShowsInMaxOnly", {5, 5, 5, 5, 5, 5, 5, 5, 5, 5000}, 10, 5, 5000, 5000},
};

TEST(Recorder, SummaryTable) {
    for (const TSummaryCase& row : SummaryCases) {
        SCOPED_TRACE(row.Label);
        const TTurnaroundSummary summary = Summarise(row.Samples);
        EXPECT_EQ(summary.Count, row.Count);
        EXPECT_EQ(summary.MedianUs, row.Median);
        EXPECT_EQ(summary.P99Us, row.P99);
        EXPECT_EQ(summary.MaxUs, row.Max);
    }
}

TEST(Recorder, ExchangeLogKeepsOrderAndFields) {
    TRecorder recorder;
    recorder.OnOutcome({{9, -1, -1}, TResult::Ok});
    recorder.OnOutcome({{6, 33, 1234}, TResult::Fault});
    // The leading number counts the entries, and a field of -1 is printed as a dash.
    EXPECT_EQ(recorder.ExchangeLogText(), "2 9,-,-,ok 6,33,1234,fault");
    EXPECT_EQ(recorder.Completed, 1u);
    EXPECT_EQ(recorder.Aborted, 1u);
    recorder.ClearExchangeLog();
    // An empty log still prints its count, so a reader always finds a number first.
    EXPECT_EQ(recorder.ExchangeLogText(), "0");
}

TEST(Recorder, StatsTextListsEveryKnownCommand) {
    TRecorder recorder;
    recorder.OnCommand(9);
    recorder.OnCommand(9);
    // Command 3 has no column of its own, so it must be counted under cmd-unknown.
    recorder.OnCommand(3);
    recorder.OnParityViolation();
    EXPECT_EQ(recorder.StatsText(),
              "completed=0 aborted=0 parity=1 stray=0 foreign=0 cmd1=0 cmd2=0 cmd5=0 cmd6=0 cmd7=0 cmd8=0 "
              "cmd9=2 cmd10=0 cmd11=0 cmd-unknown=1");
}

TEST(Recorder, WireLogRecordsOnlyWhileOn) {
    TRecorder recorder;
    // Sent before logging is on, so it must be missing below: the count is 2 and the first entry
    // has time 10. The flag prints as h for true and s for false, the byte as two hex digits.
    recorder.OnWire({true, 0x01, 'm', 5});
    recorder.EnableWireLog(true);
    recorder.OnWire({true, 0x01, 'm', 10});
    recorder.OnWire({false, 0x77, '-', 1200});
    EXPECT_EQ(recorder.WireLogText(), "2 h,01,m,10 s,77,-,1200");
}

}  // namespace
}  // namespace NVirtualScale
