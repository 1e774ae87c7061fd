// Which runs a benchmark makes: the quick smoke matrix, the default one (about 18 minutes: its
// rows' line-rate walls alone take some 1,000 s), and the full one of every size at line rate.
#pragma once
#include <string>
#include <vector>
#include "Runs.h"

namespace NBench {

enum class TMatrix { Quick, Default, Full };

struct TPlan {
    std::vector<TPlanItem> Items;
    std::string Description;
    double IdleSeconds = 10;  // each idle figure's pauses, together
    int IdleRounds = 5;       // in this many short pauses, interleaved (TBenchRig::IdleInterleaved)
    int MemoryEntries = 999;        // entries ЗаписатьТовар can hold (numbers 1..999), 12 lines each
    int ReceivedMemoryEntries = 0;  // a receive of this many entries (parts 1, instant) for memory; 0: none
};

TPlan MakePlan(TMatrix matrix);

}  // namespace NBench
