// Median, 99th percentile and maximum of a set of time samples by nearest rank: how the virtual
// scale summarises its turnaround times, and how the benchmark summarises its own, so that both
// kinds of figure read alike. Header only: the program and the Windows client both include it.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace NVirtualScaleClient {

struct TRankSummary {
    std::size_t Count = 0;
    std::int64_t Median = 0, P99 = 0, Max = 0;  // 0 for an empty set
};

inline TRankSummary SummariseByNearestRank(std::vector<std::int64_t> samples) {
    TRankSummary summary;
    summary.Count = samples.size();
    if (samples.empty()) return summary;
    std::sort(samples.begin(), samples.end());
    // The smallest sample with at least `fraction` of the samples at or below it.
    auto rank = [&](double fraction) {
        std::size_t index = static_cast<std::size_t>(fraction * samples.size() + 0.999999);
        index = std::max<std::size_t>(index, 1);
        return samples[std::min(index, samples.size()) - 1];
    };
    summary.Median = rank(0.5);
    summary.P99 = rank(0.99);
    summary.Max = samples.back();
    return summary;
}

}  // namespace NVirtualScaleClient
