// How many file descriptors other processes hold on the pty's slave: a host that has closed its
// port must hold none, or a serial port (opened exclusively) could not be opened again.
#pragma once

#include <string>
#include <vector>

namespace NVirtualScale {

// Counts the descriptors in /proc/*/fd that name slavePath, leaving out this program's own and
// those of its children (the pty's guard). Processes whose fd folder cannot be read are skipped.
int CountSlaveOpeners(const std::string& slavePath);
// The processes (pids) that hold slavePath, with the same exceptions.
std::vector<long> SlaveHolders(const std::string& slavePath);

}  // namespace NVirtualScale
