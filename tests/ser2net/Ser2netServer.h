// Debian's ser2net, started for one test on a port of the loopback, serving one serial device
// over Telnet COM-port control (RFC 2217); stopped (by its pid) when the owner goes. Shared by
// the native groups that talk to a network serial server (rfc2217, rfc2217_line).
// Threading: one test thread.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace NRfc2217Test {

class TSer2netServer {
public:
    // Where ser2net is installed: the first one on PATH, else /usr/sbin/ser2net; "" if none.
    static std::string FindProgram();

    // Writes its configuration into a new temporary folder (accepter telnet(rfc2217) on
    // 127.0.0.1 and a free port, connector serialdev at 9600n81, local) and starts it in the
    // foreground with its log in that folder. Throws std::runtime_error if it cannot start.
    TSer2netServer(const std::string& program, const std::string& device);
    ~TSer2netServer();
    // Kills the server (SIGKILL, by its pid) and waits for it: its connections end as a
    // crashed server's do. Start() runs it again on the same port and device.
    void Kill();
    void Start();
    // Waits until the server listens on its port (read from /proc/net/tcp, so that no probe
    // connection takes the port's one client place); false after `timeoutMs`.
    bool WaitListening(int timeoutMs) const;
    TSer2netServer(const TSer2netServer&) = delete;
    TSer2netServer& operator=(const TSer2netServer&) = delete;

    uint16_t Port() const { return TcpPort; }
    std::string Log() const;  // what it has written so far
    bool Running();           // false once it has exited

private:
    void Stop(int signal);
    std::string Program;
    std::string Folder;
    uint16_t TcpPort = 0;
    pid_t Pid = -1;
};

}  // namespace NRfc2217Test
