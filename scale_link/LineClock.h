// The exchange thread's clock for the silence limit: milliseconds of the performance counter,
// wrapping like GetTickCount. Under Wine, GetTickCount moves in steps of up to 16 ms (measured:
// 100 ms read time-outs took 86 to 112 ms by it), too coarse for a limit kept to a few ms.
#pragma once
#include <cstdint>

uint32_t LineClockMs();
