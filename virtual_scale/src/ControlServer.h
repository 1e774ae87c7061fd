// The control socket: TCP on 127.0.0.1, one request line in, one response line out.
// It never blocks: the event loop adds its fds to its poll set and calls Service afterwards.
// Threading: owned and used by the scale's event loop thread.
#pragma once

#include <poll.h>

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "UniqueFd.h"

namespace NVirtualScale {

class TControlServer {
public:
    // Handles one request line (without its newline) and returns the response line.
    using THandler = std::function<std::string(const std::string& line)>;

    // Listens on 127.0.0.1:port (0 = any free port). Throws std::system_error.
    explicit TControlServer(std::uint16_t port);

    std::uint16_t Port() const { return BoundPort; }

    // Appends the fds to watch; Service must get the same entries back, in the same order.
    void CollectPollFds(std::vector<pollfd>& fds) const;

    // Accepts, reads, runs `handler` per complete line, writes responses as the socket allows.
    void Service(const pollfd* fds, std::size_t count, const THandler& handler);

    // True once a client has connected and every client has gone since.
    bool AllClientsGone() const { return EverConnected && Clients.empty(); }

    // Tries for up to `timeoutMs` to write out pending responses (used before exiting).
    void Flush(int timeoutMs);

private:
    struct TClient {
        TUniqueFd Fd;
        std::string In;
        std::string Out;
        bool Closing = false;
    };
    bool WriteOut(TClient& client);

    TUniqueFd Listener;
    std::uint16_t BoundPort = 0;
    std::list<TClient> Clients;
    bool EverConnected = false;
};

}  // namespace NVirtualScale
