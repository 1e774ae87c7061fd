/*
 * Runs a non-blocking line server on a loopback TCP socket, driven by the caller's poll loop. In
 * each round CollectPollFds lists the listener and the clients, the caller polls, and Service
 * reads what arrived, passes complete lines to the handler and sends the replies. Bytes wait in a
 * client's In until a newline completes the line, and in its Out until the socket takes them. The
 * client list must not change between the two calls, because entries are matched to clients by
 * position.
 */
#include "ControlServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>

#include "Clock.h"

namespace NVirtualScale {

namespace {

// Bounds what a client may leave waiting without a newline: 1 << 20 is 1048576 bytes.
constexpr std::size_t MaxLineLength = 1 << 20;

[[noreturn]] void ThrowErrno(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

}  // namespace

TControlServer::TControlServer(std::uint16_t port) {
    Listener.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!Listener.Valid()) ThrowErrno("socket");
    const int on = 1;
    ::setsockopt(Listener.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(Listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (errno == EADDRINUSE) {
            throw std::runtime_error("control port " + std::to_string(port) +
                                     " on 127.0.0.1 is in use (another virtual_scale?); give another --control PORT, "
                                     "or --control 0 for a free one");
        }
        ThrowErrno("bind");
    }
    if (::listen(Listener.Get(), 8) != 0) ThrowErrno("listen");
    socklen_t length = sizeof address;
    // With port 0 the kernel picks the port at bind, so the real number is read back for Port() to
    // report.
    if (::getsockname(Listener.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) ThrowErrno("getsockname");
    BoundPort = ntohs(address.sin_port);
}

void TControlServer::CollectPollFds(std::vector<pollfd>& fds) const {
    fds.push_back({Listener.Get(), POLLIN, 0});
    for (const TClient& client : Clients) {
        // POLLOUT is asked for only with output pending: an idle socket is nearly always writable,
        // so poll would return at once and the loop would spin.
        fds.push_back({client.Fd.Get(), static_cast<short>(POLLIN | (client.Out.empty() ? 0 : POLLOUT)), 0});
    }
}

void TControlServer::Service(const pollfd* fds, std::size_t count, const THandler& handler) {
    // Entry 0 is the listener, so clients start at 1. The index also moves on past an erased
    // client, which keeps later pairs aligned.
    std::size_t index = 1;
    for (auto it = Clients.begin(); it != Clients.end() && index < count; ++index) {
        TClient& client = *it;
        const short events = fds[index].revents;
        bool alive = true;
        if (events & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[4096];
            const ssize_t got = ::recv(client.Fd.Get(), buffer, sizeof buffer, 0);
            if (got > 0) {
                client.In.append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                alive = false;
            }
        }
        std::size_t newline;
        // One read may bring several lines or part of one: "a\nb" runs "a" now and keeps "b" until
        // its newline comes.
        while (alive && !client.Closing && (newline = client.In.find('\n')) != std::string::npos) {
            std::string line = client.In.substr(0, newline);
            client.In.erase(0, newline + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            client.Out += handler(line) + "\n";
        }
        if (client.In.size() > MaxLineLength) {
            client.Out += "ERR line too long\n";
            client.Closing = true;
        }
        if (alive && !client.Out.empty()) alive = WriteOut(client);
        if (alive && client.Closing && client.Out.empty()) alive = false;
        it = alive ? std::next(it) : Clients.erase(it);
    }
    // Accepting comes last because a new client has no entry in fds yet; it is first served after
    // the next CollectPollFds.
    if (count > 0 && (fds[0].revents & POLLIN)) {
        for (;;) {
            const int fd = ::accept4(Listener.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) break;
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            Clients.emplace_back();
            Clients.back().Fd.Reset(fd);
            EverConnected = true;
        }
    }
}

// Sends until Out is empty or the socket is full, and returns false when the client is to be
// dropped. MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE.
bool TControlServer::WriteOut(TClient& client) {
    while (!client.Out.empty()) {
        const ssize_t sent = ::send(client.Fd.Get(), client.Out.data(), client.Out.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            client.Out.erase(0, static_cast<std::size_t>(sent));
        } else if (sent < 0 && (errno == EAGAIN || errno == EINTR)) {
            return true;
        } else {
            return false;
        }
    }
    return true;
}

// One deadline covers all clients together, so a slow one uses up time for those after it.
void TControlServer::Flush(int timeoutMs) {
    const std::int64_t deadline = NowNs() + static_cast<std::int64_t>(timeoutMs) * 1000000;
    for (TClient& client : Clients) {
        while (!client.Out.empty() && NowNs() < deadline) {
            if (!WriteOut(client)) break;
            if (!client.Out.empty()) {
                pollfd one{client.Fd.Get(), POLLOUT, 0};
                ::poll(&one, 1, 10);
            }
        }
    }
}

}  // namespace NVirtualScale
