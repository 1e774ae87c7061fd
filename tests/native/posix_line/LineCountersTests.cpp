// The driver's error counts to the line errors a query reports (a pty keeps none, so the table
// is the only place they are seen).
#include <gtest/gtest.h>

#include "LineCounters.h"
#include "SerialLine.h"

namespace {

struct TCountRow {
    const char* Label;
    TLineCounters Before, Now;
    uint32_t Errors;
};

const TCountRow CountRows[] = {
    {"no change", {1, 2, 3, 4}, {1, 2, 3, 4}, 0},
    {"a framing error", {0, 0, 0, 0}, {1, 0, 0, 0}, sleFraming},
    {"parity errors", {0, 5, 0, 0}, {0, 7, 0, 0}, sleParity},
    {"a lost byte", {0, 0, 9, 0}, {0, 0, 10, 0}, sleOverrun},
    {"a full queue", {0, 0, 0, 0}, {0, 0, 0, 1}, sleQueueFull},
    {"all at once", {0, 0, 0, 0}, {1, 1, 1, 1}, sleFraming | sleParity | sleOverrun | sleQueueFull},
    {"counts restarted by the driver", {4, 4, 4, 4}, {0, 0, 0, 0}, 0},
};

TEST(LineCounters, NewCountsAreTheErrorsSinceTheLastQuery) {
    for (const TCountRow& row : CountRows) EXPECT_EQ(LineErrorsBetween(row.Before, row.Now), row.Errors) << row.Label;
}

}  // namespace
