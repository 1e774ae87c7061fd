// Monotonic time in nanoseconds and absolute-deadline sleeps, so paced bytes do not drift.
// Threading: free functions without shared state; safe from any thread.
#pragma once

#include <cstdint>

namespace NVirtualScale {

std::int64_t NowNs();  // CLOCK_MONOTONIC

// Blocks until CLOCK_MONOTONIC reaches `deadlineNs` (returns at once if it has passed).
void SleepUntilNs(std::int64_t deadlineNs);

}  // namespace NVirtualScale
