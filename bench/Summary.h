// Median, 99th percentile and maximum of a set of samples (nearest rank, as the virtual scale
// summarises its turnaround samples, so both kinds of figure read alike).
#pragma once
#include <cstdint>
#include <vector>

namespace NBench {

struct TSummary {
    std::size_t Count = 0;
    std::int64_t Median = 0, P99 = 0, Max = 0;  // microseconds
};

TSummary Summarise(std::vector<std::int64_t> samples);

}  // namespace NBench
