// Debian's ser2net started from a Windows program under Wine (Wine starts a Linux program by
// its Unix path), serving the virtual scale's pty on a port of the loopback; killed by its pid.
// The Windows twin of tests/ser2net/Ser2netServer.h, for the network line's Winsock edge.
// Threading: one test thread.
#pragma once

#include <cstdint>
#include <string>

namespace NRfc2217Test {

class TUnixSer2net {
public:
    // True when /usr/sbin/ser2net is installed (seen through Wine's drive Z:).
    static bool Installed();

    // Writes its configuration into a new folder under /tmp (accepter telnet(rfc2217) on
    // 127.0.0.1 and a free port, connector serialdev at 9600n81, local) and starts it.
    // charDelay false writes `chardelay: false` in the connection's options: ser2net then sends
    // each answer on at once instead of holding it about two byte times (its default).
    // Throws std::runtime_error when it does not start listening within 5 s.
    explicit TUnixSer2net(const std::string& device, bool charDelay = true);
    ~TUnixSer2net();
    TUnixSer2net(const TUnixSer2net&) = delete;
    TUnixSer2net& operator=(const TUnixSer2net&) = delete;

    uint16_t Port() const { return TcpPort; }
    std::string Address() const { return "rfc2217://127.0.0.1:" + std::to_string(TcpPort); }
    // SIGKILL by its pid, waited for; Start() runs it again on the same port.
    void Kill();
    void Start();

private:
    std::string Folder;  // Unix path
    uint16_t TcpPort = 0;
    long Pid = -1;
    int Runs = 0;
};

}  // namespace NRfc2217Test
