/*
 * Turns Linux's per-thread CPU accounting into two running totals in microseconds, one for this
 * process and one for the prefix's wineserver. The constructor settles which /proc folders to read
 * and keeps only their paths. ProcessUs and ServerUs then read the files afresh on each call, so
 * the cost of a piece of work is the difference between two readings. A figure that cannot be had
 * is -1, and ServerProblem holds the reason for the wineserver's.
 */
#include "LinuxCpu.h"
#include <windows.h>
#include "FileText.h"
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace NBench {

namespace {

// The first field of schedstat: nanoseconds spent on a CPU.
std::int64_t SchedstatUs(const std::string& path) {
    const std::string text = ReadFileText(path);
    if (text.empty()) return -1;
    // Parsing stops at the space after the first field, and the division drops the remainder:
    // "2500999 120 7" gives 2500.
    return std::strtoll(text.c_str(), nullptr, 10) / 1000;
}

// Serves both /proc and a task folder: keeping the names that begin with a digit leaves pids or
// thread ids and drops ".", ".." and entries such as "self".
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (found.cFileName[0] >= '0' && found.cFileName[0] <= '9') names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

bool HasVariable(const std::string& environment, const std::string& wanted) {
    for (std::size_t at = 0; at < environment.size();) {
        const std::size_t end = environment.find('\0', at);
        // Whole entries are compared, so WINEPREFIX=/a does not match WINEPREFIX=/a/b. The last
        // entry may lack its closing NUL and then runs to the end of the text.
        if (environment.compare(at, end == std::string::npos ? std::string::npos : end - at, wanted) == 0) return true;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return false;
}

// Field 22 of /proc/<pid>/stat: when the process started, in clock ticks since boot.
long long StartTime(const std::string& stat) {
    const std::size_t name = stat.rfind(')');  // the name may hold spaces
    if (name == std::string::npos) return -1;
    // Steps over ") " to field 3; the loop's 19 rounds then move one field each, up to field 22.
    std::size_t at = name + 2;
    for (int field = 3; field < 22 && at < stat.size(); ++field) {
        at = stat.find(' ', at);
        if (at == std::string::npos) return -1;
        ++at;
    }
    return std::strtoll(stat.c_str() + at, nullptr, 10);
}

}  // namespace

TLinuxCpu::TLinuxCpu() {
    char prefix[1024] = {}, module[MAX_PATH] = {};
    if (!GetEnvironmentVariableA("WINEPREFIX", prefix, sizeof prefix)) {
        ServerProblem = "no WINEPREFIX";
        return;
    }
    GetModuleFileNameA(nullptr, module, sizeof module);
    std::string name = module;
    name = name.substr(name.find_last_of("\\/") + 1).substr(0, 15);  // Linux keeps 15 characters
    const std::string wanted = std::string("WINEPREFIX=") + prefix;
    // A child run of the benchmark shares its name and prefix with its parent, and a process of
    // that name cannot have started after this one but a child of this one: the newest is this.
    long long chosenStart = -1;
    for (const std::string& pid : Entries("Z:\\proc")) {
        const std::string folder = "Z:\\proc\\" + pid;
        if (ReadFileText(folder + "\\comm") != name + "\n") continue;
        if (!HasVariable(ReadFileText(folder + "\\environ"), wanted)) continue;
        const long long start = StartTime(ReadFileText(folder + "\\stat"));
        // The first match is taken whatever its start time, later ones only when they started
        // later.
        if (chosenStart < 0 || start > chosenStart) {
            chosenStart = start;
            ProcessTasks = folder + "\\task";
        }
    }
    Ok = !ProcessTasks.empty();
    FindServer(wanted);
}

void TLinuxCpu::FindServer(const std::string& wanted) {
    char pid[32] = {};
    const DWORD length = GetEnvironmentVariableA("BILANCO_WINESERVER_PID", pid, sizeof pid);
    // A result as large as the buffer or larger is the size needed, not a length written.
    if (length == 0 || length >= sizeof pid) {
        ServerProblem = "no BILANCO_WINESERVER_PID (run through scripts/bench.sh)";
        return;
    }
    for (DWORD i = 0; i < length; ++i)
        if (pid[i] < '0' || pid[i] > '9') {
            ServerProblem = "BILANCO_WINESERVER_PID is not a pid";
            return;
        }
    const std::string folder = std::string("Z:\\proc\\") + pid;
    // An unreadable process gives no match here, while a longer name such as "wineserver64"
    // passes.
    if (ReadFileText(folder + "\\comm").compare(0, 10, "wineserver") != 0) {
        ServerProblem = std::string("process ") + pid + " is not a wineserver";
        return;
    }
    if (!HasVariable(ReadFileText(folder + "\\environ"), wanted)) {
        ServerProblem = std::string("wineserver ") + pid + " serves another prefix";
        return;
    }
    ServerStat = folder + "\\schedstat";
    // A trial read: ServerStat stays set only if it gave a figure, and ServerUs takes an empty
    // path as "not found".
    if (SchedstatUs(ServerStat) < 0) {
        ServerStat.clear();
        ServerProblem = std::string("wineserver ") + pid + ": no schedstat";
    }
}

std::int64_t TLinuxCpu::ProcessUs() const {
    if (!Ok) return -1;
    std::int64_t total = 0;
    for (const std::string& task : Entries(ProcessTasks)) {
        const std::int64_t us = SchedstatUs(ProcessTasks + "\\" + task + "\\schedstat");
        // A thread may end between the listing and this read; its -1 must not lower the sum.
        if (us > 0) total += us;
    }
    return total;
}

std::int64_t TLinuxCpu::ServerUs() const { return ServerStat.empty() ? -1 : SchedstatUs(ServerStat); }

}  // namespace NBench
