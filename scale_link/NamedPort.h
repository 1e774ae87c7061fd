// A port as a script or a technician names it in text: "COMn" (any case; n from 1, decimal) or a
// port of a network serial server, "rfc2217://HOST:PORT" (the address itself is checked when the
// line opens, Rfc2217Address.h). Pure.
#pragma once
#include <cstdint>
#include <string>

// n for "COMn", else 0.
int32_t ComNumberOf(const std::string& name);
// True for a text that begins "rfc2217://" (any case).
bool IsNetworkName(const std::string& name);
// Either of the two: a text that names a port rather than numbering it.
inline bool IsPortName(const std::string& name) { return ComNumberOf(name) != 0 || IsNetworkName(name); }
