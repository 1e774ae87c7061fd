#include "LinuxCpu.h"
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace NBench {

namespace {

std::string ReadSmallFile(const std::string& path) {
    std::string text;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return text;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    std::fclose(file);
    return text;
}

// The first field of schedstat: nanoseconds spent on a CPU.
std::int64_t SchedstatUs(const std::string& path) {
    const std::string text = ReadSmallFile(path);
    if (text.empty()) return -1;
    return std::strtoll(text.c_str(), nullptr, 10) / 1000;
}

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
        if (environment.compare(at, end == std::string::npos ? std::string::npos : end - at, wanted) == 0) return true;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return false;
}

}  // namespace

TLinuxCpu::TLinuxCpu() {
    char prefix[1024] = {}, module[MAX_PATH] = {};
    if (!GetEnvironmentVariableA("WINEPREFIX", prefix, sizeof prefix)) return;
    GetModuleFileNameA(nullptr, module, sizeof module);
    std::string name = module;
    name = name.substr(name.find_last_of("\\/") + 1).substr(0, 15);  // Linux keeps 15 characters
    const std::string wanted = std::string("WINEPREFIX=") + prefix;
    for (const std::string& pid : Entries("Z:\\proc")) {
        const std::string folder = "Z:\\proc\\" + pid;
        const std::string comm = ReadSmallFile(folder + "\\comm");
        const bool server = comm.compare(0, 10, "wineserver") == 0;
        const bool self = comm == name + "\n";
        if (!server && !self) continue;
        if (!HasVariable(ReadSmallFile(folder + "\\environ"), wanted)) continue;
        if (server) ServerStat = folder + "\\schedstat";
        if (self) ProcessTasks = folder + "\\task";
    }
    Ok = !ProcessTasks.empty();
}

std::int64_t TLinuxCpu::ProcessUs() const {
    if (!Ok) return -1;
    std::int64_t total = 0;
    for (const std::string& task : Entries(ProcessTasks)) {
        const std::int64_t us = SchedstatUs(ProcessTasks + "\\" + task + "\\schedstat");
        if (us > 0) total += us;
    }
    return total;
}

std::int64_t TLinuxCpu::ServerUs() const { return ServerStat.empty() ? -1 : SchedstatUs(ServerStat); }

}  // namespace NBench
