// One goods entry of the component's in-memory goods list.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "ScaleRecords.h"

struct TGoodsRec {
    uint16_t Number = 0;
    TGoodsData Main{};
    // Information lines, line 1 first, as OEM text; a received line keeps its 48 bytes as they
    // came, zero bytes included. Readers take a line up to its first zero byte, at most 48.
    std::vector<std::string> Lines;
    TGoodsTotal Total{};
};

// Entries are owned through unique_ptr so an entry never moves while an exchange uses it.
using TGoodsList = std::vector<std::unique_ptr<TGoodsRec>>;
