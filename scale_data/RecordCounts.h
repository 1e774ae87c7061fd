// How many of each the scale's records hold, apart from the records themselves, for the tools
// that count keys and lines without taking the records' types.
#pragma once

constexpr int MaxInfoLines = 12;
constexpr int KeyCount = 63;
