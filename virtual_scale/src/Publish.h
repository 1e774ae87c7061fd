// Makes the pty visible to others: the Wine COM port symlink and the ready file.
// Both are replaced atomically (write a temp name, then rename), so readers never see half.
// Threading: free functions; call from one thread at a time per target file.
#pragma once

#include <string>

namespace NVirtualScale {

// Path of the symlink Wine maps \\.\COMn through: <prefix>/dosdevices/com<n>.
std::string ComLinkPath(const std::string& winePrefix, int comPort);

// Points <prefix>/dosdevices/com<n> at `target`, creating dosdevices/ if needed.
// Throws std::system_error if the prefix does not exist or the link cannot be made.
void PointComLink(const std::string& winePrefix, int comPort, const std::string& target);

// Removes `link` if it is a symlink to `target` (someone else's link stays).
void RemoveComLinkIfOurs(const std::string& link, const std::string& target);

// Writes `line` plus a newline to `path` via a temp file and rename. Throws std::system_error.
void WriteFileAtomically(const std::string& path, const std::string& line);

}  // namespace NVirtualScale
