/*
 * Finds which other processes have the pty slave open by walking /proc and comparing each
 * process's descriptor links with the slave path. Both public functions share that walk, one
 * summing descriptors and the other listing pids. The result is a snapshot, as processes come and
 * go during the walk.
 */
#include "SlaveOpeners.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace NVirtualScale {

namespace {

// The parent pid from /proc/PID/stat (the field after the parenthesised command name).
long ParentOf(const std::string& pid) {
    std::ifstream in("/proc/" + pid + "/stat");
    std::string line;
    std::getline(in, line);
    // The command name may itself hold spaces and parentheses, so the last one is sought: "7 (a)
    // b) S 1" leaves " S 1", giving parent 1.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    long parent = -1;
    rest >> state >> parent;
    return parent;
}

int CountIn(const std::string& pid, const std::string& slavePath) {
    const std::string folder = "/proc/" + pid + "/fd";
    DIR* dir = ::opendir(folder.c_str());
    // A process that has exited, or whose folder we may not read, counts as holding nothing.
    if (!dir) return 0;
    int count = 0;
    while (dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        char target[256];
        // readlink adds no terminator, so one byte is kept back for it.
        const ssize_t n = ::readlink((folder + "/" + entry->d_name).c_str(), target, sizeof target - 1);
        if (n <= 0) continue;
        target[n] = '\0';
        if (slavePath == target) ++count;
    }
    ::closedir(dir);
    return count;
}

// Calls `each(pid, descriptors)` for every other process that holds slavePath.
template <class TEach>
void ForEachHolder(const std::string& slavePath, TEach each) {
    if (slavePath.empty()) return;
    const long self = static_cast<long>(::getpid());
    DIR* proc = ::opendir("/proc");
    if (!proc) return;
    while (dirent* entry = ::readdir(proc)) {
        const std::string pid = entry->d_name;
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        const long number = std::strtol(pid.c_str(), nullptr, 10);
        // Direct children are skipped along with ourselves, since a forked child inherits our
        // descriptors.
        if (number == self || ParentOf(pid) == self) continue;
        if (const int count = CountIn(pid, slavePath)) each(number, count);
    }
    ::closedir(proc);
}

}  // namespace

// Counts descriptors, not processes: one program with the slave open twice adds 2 here but one pid
// in SlaveHolders.
int CountSlaveOpeners(const std::string& slavePath) {
    int count = 0;
    ForEachHolder(slavePath, [&](long, int n) { count += n; });
    return count;
}

std::vector<long> SlaveHolders(const std::string& slavePath) {
    std::vector<long> pids;
    ForEachHolder(slavePath, [&](long pid, int) { pids.push_back(pid); });
    return pids;
}

}  // namespace NVirtualScale
