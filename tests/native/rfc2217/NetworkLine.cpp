/*
 * Speaks RFC 2217 to a server over one TCP connection, where Pump is the single place that reads
 * the socket. Pump decodes what one recv returned and sorts it into data bytes, acknowledgements
 * and other steps. The waiting calls look in their own store and pump until it holds what they
 * want or the time is up. The codec's replies go out from inside Pump, so the negotiation advances
 * only while some call is reading.
 */
#include "NetworkLine.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

namespace NRfc2217Test {
namespace {

using TClock = std::chrono::steady_clock;

// Clamped at zero because poll takes a negative time-out as "wait without limit". Past the
// deadline a caller still gets one look at bytes that have already arrived.
int MsLeft(TClock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
    return left > 0 ? int(left) : 0;
}

}  // namespace

TNetworkLine::TNetworkLine(uint16_t port, int startMs) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const auto deadline = TClock::now() + std::chrono::milliseconds(startMs);
    for (;;) {
        // Each attempt gets a new socket: POSIX leaves the state of a socket unspecified after a
        // failed connect.
        Socket.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (::connect(Socket.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) break;
        // Checked after the attempt, so even a `startMs` of 0 tries once.
        if (TClock::now() > deadline) throw std::runtime_error("no connection to 127.0.0.1:" + std::to_string(port));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the server is not listening yet
    }
    const int on = 1;
    ::setsockopt(Socket.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    Send(Rfc2217Opening());
}

void TNetworkLine::Send(const TBytes& wireBytes) {
    size_t sent = 0;
    while (sent < wireBytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a closed
        // connection an error return, and so an exception, instead of a SIGPIPE that would end the
        // test process.
        const ssize_t n = ::send(Socket.Get(), wireBytes.data() + sent, wireBytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) throw std::runtime_error("send to the server failed");
        sent += size_t(n);
    }
}

void TNetworkLine::SendData(const TBytes& data) { Send(EncodeTelnetData(data.data(), data.size())); }

bool TNetworkLine::Pump(int timeoutMs) {
    pollfd one{Socket.Get(), POLLIN, 0};
    if (::poll(&one, 1, timeoutMs) <= 0) return false;
    uint8_t buffer[1024];
    const ssize_t n = ::recv(Socket.Get(), buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    // ser2net writes with Nagle's algorithm on: were this side to delay its ACK, the server
    // would hold its next small write (an acknowledgement, a handshake byte) for that ACK, 40 ms
    // (measured: one SET-PARITY acknowledgement in about 37). Linux resets the flag now and then.
    const int on = 1;
    ::setsockopt(Socket.Get(), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
    const TRfc2217Chunk chunk = DecodeRfc2217Chunk(Codec, buffer, size_t(n));
    if (!chunk.Replies.empty()) Send(chunk.Replies);
    Inbox.insert(Inbox.end(), chunk.Data.begin(), chunk.Data.end());
    for (const TRfc2217Step& step : chunk.Events) (step.Kind == TRfc2217Kind::Ack ? Acks : Others).push_back(step);
    return true;
}

bool TNetworkLine::Negotiate(int timeoutMs) {
    const auto deadline = TClock::now() + std::chrono::milliseconds(timeoutMs);
    // A refusal ends the wait early, and so does a false from Pump, be it a time-out or a closed
    // connection.
    while (!Codec.Ready() && !Codec.Refused())
        if (!Pump(MsLeft(deadline))) break;
    return Codec.Ready();
}

bool TNetworkLine::WaitAck(TComPortCommand command, int timeoutMs, TRfc2217Step* ack) {
    const auto deadline = TClock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The queue is searched before any read, since the acknowledgement may have come in while
        // another call was pumping. The oldest match is taken and erased, so repeated requests of
        // one command pair up in order.
        for (auto it = Acks.begin(); it != Acks.end(); ++it) {
            if (it->Command != command) continue;
            if (ack) *ack = *it;
            Acks.erase(it);
            return true;
        }
        if (!Pump(MsLeft(deadline))) return false;
    }
}

double TNetworkLine::SetParity(TRfcParity parity, int timeoutMs) {
    TBytes request;
    AppendSetParity(request, parity);
    const auto start = TClock::now();
    Send(request);
    TRfc2217Step ack;
    if (!WaitAck(TComPortCommand::SetParity, timeoutMs, &ack) || ack.Value != uint8_t(parity)) return -1.0;
    return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

// The silence time starts anew with each successful Pump, even one that brought only an
// acknowledgement. Surplus bytes stay for the next call: with 7 waiting and a `count` of 5, 2
// remain.
TBytes TNetworkLine::ReadData(size_t count, int silenceMs) {
    while (Inbox.size() < count)
        if (!Pump(silenceMs)) break;
    const size_t taken = Inbox.size() < count ? Inbox.size() : count;
    TBytes out(Inbox.begin(), Inbox.begin() + long(taken));
    Inbox.erase(Inbox.begin(), Inbox.begin() + long(taken));
    return out;
}

std::string TNetworkLine::Events() const {
    std::string text;
    for (const TRfc2217Step& step : Others)
        text += " kind " + std::to_string(int(step.Kind)) + " command " + std::to_string(int(step.Command)) +
                " value " + std::to_string(step.Value) + " option " + std::to_string(step.Option) + ";";
    return text;
}

}  // namespace NRfc2217Test
