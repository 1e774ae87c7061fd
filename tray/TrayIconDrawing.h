// The pictures of the progress icon: the quantity each style shows, and the drawing of that
// quantity into a new icon. The quantities are pure arithmetic so they can be checked without
// a display; the drawing is the only part that touches GDI.
#pragma once
#include <windows.h>
#include <cstdint>
#include <optional>
#include <string>

enum TProgressStyle : uint8_t { psNumber = 0, psBar = 1, psPie = 2 };

// The share of the range that Position has reached, 0..1, rounded to double precision; empty when
// the range is empty (Max <= Min) or Position lies outside it.
std::optional<double> ProgressShare(int32_t position, int32_t min, int32_t max);

// What the picture of a style shows at a share x: a percentage (psNumber), the top edge of the
// filled bar on an icon cy pixels high (psBar), an angle in degrees (psPie); 0 for other styles.
int32_t ProgressValue(uint8_t style, double x, int cy);

// The text psNumber draws: "%2d", or a space and the dagger (code page 1251) from 100 on.
std::string NumberText(int32_t value);

// Where the pie's second radial passes through, on a cx x cy icon, for an angle in degrees.
POINT PieEndPoint(int32_t value, int cx, int cy);

// A new icon of SM_CXICON x SM_CYICON pixels showing value in the given style. The caller owns
// the handle (null if the system refused it). Every GDI object it makes is freed before it returns.
HICON DrawProgressIcon(uint8_t style, int32_t value);
