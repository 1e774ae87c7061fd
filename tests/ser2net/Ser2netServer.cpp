/*
 * Runs ser2net as a child process: the constructor prepares a folder, a port and a configuration,
 * then Start forks. Pid ties the methods together: it is positive while a child is still to be
 * waited for and -1 once Stop or Running has reaped it. Start returns without waiting for the
 * server to be ready, so WaitListening belongs between it and the first connection. The port and
 * the configuration outlive Kill, which lets Start bring the same server back.
 */
#include "Ser2netServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "UniqueFd.h"

namespace NRfc2217Test {
namespace {

// A port the kernel hands out as free just now. ser2net binds it a moment later; nothing else on
// the machine asks for this port by number.
uint16_t FreeLoopbackPort() {
    NVirtualScale::TUniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in the address is still 0, which asks the kernel to choose one; getsockname reads
    // the choice back. The socket closes on return, leaving the port for ser2net to bind.
    if (!fd.Valid() || ::bind(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no free port on the loopback");
    return ntohs(address.sin_port);
}

bool Executable(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

}  // namespace

std::string TSer2netServer::FindProgram() {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    std::string folder;
    // Empty entries are skipped, although a shell would read them as the current folder.
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && Executable(folder + "/ser2net")) return folder + "/ser2net";
    return Executable("/usr/sbin/ser2net") ? "/usr/sbin/ser2net" : "";
}

TSer2netServer::TSer2netServer(const std::string& program, const std::string& device) : Program(program) {
    // A writable array, because mkdtemp replaces the X's in place.
    char folder[] = "/tmp/bilanco-ser2net-XXXXXX";
    if (!::mkdtemp(folder)) throw std::runtime_error("mkdtemp failed");
    Folder = folder;
    TcpPort = FreeLoopbackPort();
    const std::string config = Folder + "/ser2net.yaml";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before Start runs the program.
    std::ofstream(config) << "connection: &scale\n"
                          << "    accepter: telnet(rfc2217),tcp,127.0.0.1," << TcpPort << "\n"
                          << "    connector: serialdev," << device << ",9600n81,local\n";
    Start();
}

void TSer2netServer::Start() {
    const std::string config = Folder + "/ser2net.yaml";
    const std::string log = Folder + "/ser2net.log";
    Pid = ::fork();
    if (Pid < 0) throw std::runtime_error("fork failed");
    if (Pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // a test that crashes takes its server along
        // Appending keeps the output of earlier runs when Start follows Kill.
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        // -n: in the foreground; -d: its log to stdout; -u: no UUCP lock files in /var/lock.
        ::execl(Program.c_str(), Program.c_str(), "-n", "-d", "-u", "-c", config.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
}

void TSer2netServer::Kill() { Stop(SIGKILL); }

void TSer2netServer::Stop(int signal) {
    if (Pid > 0) {
        ::kill(Pid, signal);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        int status = 0;
        // WNOHANG gives 0 while the child still runs. After three seconds SIGKILL, which cannot be
        // ignored, lets the blocking wait finish.
        while (::waitpid(Pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(Pid, SIGKILL);
                ::waitpid(Pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Forgets the reaped pid, which the system may give to another process, so a second Stop
        // signals nobody.
        Pid = -1;
    }
}

TSer2netServer::~TSer2netServer() {
    // The server goes first, so that it no longer writes to the folder; rmdir then needs the
    // folder empty.
    Stop(SIGTERM);
    for (const char* name : {"/ser2net.yaml", "/ser2net.log"}) ::unlink((Folder + name).c_str());
    ::rmdir(Folder.c_str());
}

std::string TSer2netServer::Log() const {
    std::ifstream in(Folder + "/ser2net.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool TSer2netServer::WaitListening(int timeoutMs) const {
    // A line of /proc/net/tcp: "sl local_address rem_address st ...", addresses in hex as the
    // kernel keeps them (127.0.0.1 is 0100007F), state 0A: listening.
    char local[32];
    // Four capital hex digits, as the table prints ports: 8080 becomes 0100007F:1F90.
    std::snprintf(local, sizeof local, "0100007F:%04X", unsigned(TcpPort));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Opened anew on each round to get a current snapshot. The heading line is read too, but
        // its words match neither field.
        std::ifstream table("/proc/net/tcp");
        std::string line;
        while (std::getline(table, line)) {
            std::istringstream fields(line);
            std::string slot, address, remote, state;
            fields >> slot >> address >> remote >> state;
            if (address == local && state == "0A") return true;
        }
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool TSer2netServer::Running() {
    if (Pid <= 0) return false;
    int status = 0;
    // This also reaps an exited child, which is why the method is not const; with Pid at -1, Stop
    // has nothing left to do.
    if (::waitpid(Pid, &status, WNOHANG) == Pid) Pid = -1;
    return Pid > 0;
}

}  // namespace NRfc2217Test
