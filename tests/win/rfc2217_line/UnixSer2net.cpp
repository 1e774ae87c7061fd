#include "UnixSer2net.h"

#include <winsock2.h>
#include <windows.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace NRfc2217Test {
namespace {

const char ser2netPath[] = "/usr/sbin/ser2net";

// Wine maps drive Z: to the Unix root.
std::string WindowsPathOf(const std::string& unixPath) {
    std::string path = "Z:" + unixPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

bool FileExists(const std::string& unixPath) {
    return ::GetFileAttributesA(WindowsPathOf(unixPath).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Runs a shell command as a Linux process; does not wait for it.
void RunUnix(const std::string& shellCommand) {
    std::string line = "/bin/sh -c \"" + shellCommand + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        throw std::runtime_error("CreateProcessA failed, error " + std::to_string(::GetLastError()));
    ::CloseHandle(info.hThread);
    ::CloseHandle(info.hProcess);
}

// Waits up to `ms` for a file that a Unix command writes at its end; its first line.
bool WaitFile(const std::string& unixPath, int ms, std::string& firstLine) {
    for (int waited = 0; waited < ms; waited += 10) {
        std::ifstream in(WindowsPathOf(unixPath));
        if (in && std::getline(in, firstLine) && !firstLine.empty()) return true;
        ::Sleep(10);
    }
    return false;
}

uint16_t FreeLoopbackPort() {
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET probe = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    const bool ok = probe != INVALID_SOCKET && ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    if (probe != INVALID_SOCKET) ::closesocket(probe);
    ::WSACleanup();
    if (!ok) throw std::runtime_error("no free port on the loopback");
    return ntohs(address.sin_port);
}

}  // namespace

bool TUnixSer2net::Installed() { return FileExists(ser2netPath); }

TUnixSer2net::TUnixSer2net(const std::string& device, bool charDelay) {
    Folder = "/tmp/bilanco-ser2net-wine-" + std::to_string(::GetCurrentProcessId()) + "-" +
             std::to_string(::GetTickCount());
    if (!::CreateDirectoryA(WindowsPathOf(Folder).c_str(), nullptr)) throw std::runtime_error("no folder " + Folder);
    TcpPort = FreeLoopbackPort();
    std::ofstream(WindowsPathOf(Folder + "/ser2net.yaml"))
        << "connection: &scale\n"
        << "    accepter: telnet(rfc2217),tcp,127.0.0.1," << TcpPort << "\n"
        << "    connector: serialdev," << device << ",9600n81,local\n"
        << (charDelay ? "" : "    options:\n        chardelay: false\n");
    Start();
}

TUnixSer2net::~TUnixSer2net() {
    Kill();
    RunUnix("rm -rf '" + Folder + "'");
}

// The shell starts ser2net in the background, writes its pid, and then waits until the port
// is listening (ss would be a dependency more; /proc/net/tcp has it: 0100007F is 127.0.0.1, 0A
// is listening) before it writes the ready file.
void TUnixSer2net::Start() {
    const std::string run = Folder + "/run" + std::to_string(++Runs);
    char portHex[8];
    std::snprintf(portHex, sizeof portHex, "%04X", unsigned(TcpPort));
    RunUnix("exec >>'" + Folder + "/ser2net.log' 2>&1; " + ser2netPath + " -n -d -u -c '" + Folder +
            "/ser2net.yaml' & echo $! >'" + run + ".pid'; for i in $(seq 500); do grep -q ' 0100007F:" + portHex +
            " [0-9A-F:]* 0A ' /proc/net/tcp && break; sleep 0.01; done; echo ready >'" + run + ".ready'");
    std::string line;
    if (!WaitFile(run + ".pid", 5000, line)) throw std::runtime_error("ser2net did not start");
    Pid = std::stol(line);
    if (!WaitFile(run + ".ready", 8000, line)) throw std::runtime_error("ser2net did not listen");
}

void TUnixSer2net::Kill() {
    if (Pid <= 0) return;
    const std::string done = Folder + "/killed" + std::to_string(Pid);
    RunUnix("kill -9 " + std::to_string(Pid) + "; while kill -0 " + std::to_string(Pid) +
            " 2>/dev/null; do sleep 0.01; done; echo done >'" + done + "'");
    std::string line;
    WaitFile(done, 5000, line);
    Pid = -1;
}

}  // namespace NRfc2217Test
