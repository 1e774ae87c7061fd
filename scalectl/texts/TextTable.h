// The table behind Say(): one row per text, its English and its Russian form. Pure data.
#pragma once
#include <cstddef>
#include "Texts.h"

struct TTextRow {
    TText Id;
    const char* English;
    const char* Russian;
};

extern const TTextRow TextTable[];
extern const size_t TextTableSize;
