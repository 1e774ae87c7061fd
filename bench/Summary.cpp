/*
 * Hands the samples to the virtual scale's nearest-rank routine and repacks its four figures in
 * TSummary's field order.
 */
#include "Summary.h"
#include <utility>
#include "NearestRank.h"

namespace NBench {

TSummary Summarise(std::vector<std::int64_t> samples) {
    const auto rank = NVirtualScaleClient::SummariseByNearestRank(std::move(samples));
    return {rank.Count, rank.Median, rank.P99, rank.Max};
}

}  // namespace NBench
