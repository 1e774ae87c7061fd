// Makes the pty visible to others: the Wine COM port symlink and the ready file.
// Both are replaced atomically (write a temp name, then rename), so readers never see half.
// Threading: free functions; call from one thread at a time per target file.
#pragma once

#include <string>

#include "UniqueFd.h"

namespace NVirtualScale {

// A claim on one COM port of one Wine prefix for this process's lifetime: an flock on
// <prefix>/dosdevices/.com<n>.virtual_scale, which also names the holder's pid. A second virtual
// scale on the same port is refused, instead of taking the running one's link over; the lock
// goes with the process, however it ends, so a crashed scale leaves nothing to clean up.
class TComPortClaim {
public:
    // Throws std::runtime_error naming the running holder, or std::system_error.
    TComPortClaim(const std::string& winePrefix, int comPort);

private:
    TUniqueFd Lock;
};

// Path of the symlink Wine maps \\.\COMn through: <prefix>/dosdevices/com<n>.
std::string ComLinkPath(const std::string& winePrefix, int comPort);

// Points <prefix>/dosdevices/com<n> at `target`, creating dosdevices/ if needed.
// Returns what the link pointed at before ("" if there was none).
// Throws std::system_error if the prefix does not exist or the link cannot be made.
std::string PointComLink(const std::string& winePrefix, int comPort, const std::string& target);

// If `link` still points at `ours`, points it back at `previous`, or removes it when
// `previous` is "". Someone else's link stays as it is.
void RestoreComLink(const std::string& link, const std::string& ours, const std::string& previous);

// Writes `line` plus a newline to `path` via a temp file and rename. Throws std::system_error.
void WriteFileAtomically(const std::string& path, const std::string& line);

}  // namespace NVirtualScale
