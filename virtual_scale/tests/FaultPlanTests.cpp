// Fault triggers and the fault words of the control language.
#include <gtest/gtest.h>

#include <algorithm>

#include "FaultPlan.h"

namespace NVirtualScale {
namespace {

// Splits at spaces and drops empty words, so leading, trailing or doubled spaces make no
// difference: " next  1" gives "next" and "1".
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t next = text.find(' ', at);
        // The last word has no space after it; taking the end of the text keeps next + 1 from
        // wrapping to 0 and restarting the scan.
        if (next == std::string::npos) next = text.size();
        if (next > at) words.push_back(text.substr(at, next - at));
        at = next + 1;
    }
    return words;
}

// One fault text, whether it must parse, and how it must read when described again.
struct TParseCase {
    const char* Text;
    bool Valid;
    const char* Canonical;  // DescribeFault of the parsed fault, when valid
};

// The accepted rows come back word for word, except that a probability is printed with six
// decimals: 0.25 becomes 0.250000. The refused rows mark the limits: a count of 0, a byte of 256,
// a probability of 1.5, a missing seed or argument, a surplus word, and steps that "wrong" and
// "double" do not take.
const TParseCase ParseCases[] = {
    {"next 1 silence addr-ack", true, "next 1 silence addr-ack"},
    {"next 3 wrong cmd-ack 255", true, "next 3 wrong cmd-ack 255"},
    {"next 1 wrong end 0", true, "next 1 wrong end 0"},
    {"next 2 cut 10", true, "next 2 cut 10"},
    {"next 1 burst header-ack", true, "next 1 burst header-ack"},
    {"next 1 delay data 1500", true, "next 1 delay data 1500"},
    {"next 1 unplug end 300", true, "next 1 unplug end 300"},
    {"next 1 double cmd-ack", true, "next 1 double cmd-ack"},
    {"next 2 pause 60 820", true, "next 2 pause 60 820"},
    {"next 1 double data", false, nullptr},
    {"next 1 pause 60", false, nullptr},
    {"every 0.25 42 silence data", true, "every 0.250000 42 silence data"},
    {"next 0 silence data", false, nullptr},
    {"next 1 wrong data 5", false, nullptr},
    {"next 1 wrong end 256", false, nullptr},
    {"next 1 silence nowhere", false, nullptr},
    {"next 1 delay data", false, nullptr},
    {"next 1 explode data", false, nullptr},
    {"every 1.5 1 silence data", false, nullptr},
    {"every 0.5 silence data", false, nullptr},
    {"sometimes silence data", false, nullptr},
    {"next 1 silence data extra", false, nullptr},
};

TEST(FaultPlan, ParseTable) {
    for (const TParseCase& row : ParseCases) {
        SCOPED_TRACE(row.Text);
        std::string error;
        const auto fault = ParseFault(Words(row.Text), error);
        EXPECT_EQ(fault.has_value(), row.Valid) << error;
        if (fault && row.Canonical) {
            EXPECT_EQ(DescribeFault(*fault), row.Canonical);
        }
        // A refusal has to leave a message, so that whoever typed the words can be told why.
        if (!fault) {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(FaultPlan, NthFaultHitsOnlyThatExchangeCountedFromArming) {
    TFaultPlan plan;
    plan.OnExchangeStart();  // exchanges before arming do not count
    TFault fault;
    fault.NextN = 3;
    plan.Add(fault);
    // The third start after arming is hit. If the start before arming counted, the hit would come
    // one place earlier, at index 1.
    const std::vector<std::size_t> expected = {0, 0, 1, 0, 0};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(plan.OnExchangeStart().size(), expected[i]) << "exchange " << i + 1;
    }
    // Once it has fired, the fault is removed from the plan and not just skipped.
    EXPECT_TRUE(plan.Describe().empty());
}

TEST(FaultPlan, RandomFaultIsReproducibleAndNearItsProbability) {
    TFault fault;
    fault.Random = true;
    fault.Probability = 0.3;
    fault.Seed = 1234;
    // Each call arms a copy of the fault in a new plan, so its random sequence starts again from
    // the seed.
    auto pattern = [&fault] {
        TFaultPlan plan;
        plan.Add(fault);
        std::vector<bool> hits;
        for (int i = 0; i < 2000; ++i)
            hits.push_back(!plan.OnExchangeStart().empty());
        return hits;
    };
    const auto first = pattern();
    // Compares all 2000 decisions in order; equal totals alone would not show that a run can be
    // repeated.
    EXPECT_EQ(first, pattern());
    const auto count = std::count(first.begin(), first.end(), true);
    EXPECT_GT(count, 450);  // 600 expected; the bounds are many deviations wide
    // The standard deviation is the root of 2000 * 0.3 * 0.7, about 20.5, so 150 either way is
    // about seven of them.
    EXPECT_LT(count, 750);
}

TEST(FaultPlan, ClearDisarmsEverything) {
    TFaultPlan plan;
    // A default fault hits the next exchange, so the start below would report it if Clear had left
    // it armed.
    plan.Add(TFault{});
    EXPECT_EQ(plan.Describe().size(), 1u);
    plan.Clear();
    EXPECT_TRUE(plan.OnExchangeStart().empty());
}

}  // namespace
}  // namespace NVirtualScale
