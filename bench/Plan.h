// Which runs a benchmark makes: the quick smoke matrix, the default one that fits in ten
// minutes, and the full one of every size at line rate.
#pragma once
#include <string>
#include <vector>
#include "Runs.h"

namespace NBench {

enum class TMatrix { Quick, Default, Full };

struct TPlan {
    std::vector<TPlanItem> Items;
    std::string Description;
    double IdleSeconds = 10;
    int MemoryEntries = 65535;
};

TPlan MakePlan(TMatrix matrix);

}  // namespace NBench
