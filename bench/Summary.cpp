/*
 * Sorts its own copy of the samples and reads each figure by rank; an empty set gives zeros
 * throughout.
 */
#include "Summary.h"
#include <algorithm>

namespace NBench {

TSummary Summarise(std::vector<std::int64_t> samples) {
    TSummary summary;
    summary.Count = samples.size();
    if (samples.empty()) return summary;
    std::sort(samples.begin(), samples.end());
    auto rank = [&](double fraction) {
        // Rounds up to a 1-based rank: 5 samples at 0.5 give 3.499999, so the third smallest.
        std::size_t index = static_cast<std::size_t>(fraction * samples.size() + 0.999999);
        index = std::max<std::size_t>(index, 1);
        return samples[std::min(index, samples.size()) - 1];
    };
    summary.Median = rank(0.5);
    summary.P99 = rank(0.99);
    summary.Max = samples.back();
    return summary;
}

}  // namespace NBench
