// A serial line on a port of a network serial server (a Moxa-type device server, ser2net):
// Telnet COM-port control (RFC 2217) over one TCP connection, through the codec of Rfc2217.h and
// the socket edge of TcpConnection.h. Implements ISerialLine (SerialLine.h).
//
// Threading: one thread uses a line at a time, as SerialLine.h says; the line has no thread of
// its own, so what the server sends waits in the socket until a call reads it.
//
// Failures: a socket that fails or a server that closes the connection (killed, restarted,
// its port taken by another client) kills the line: that call and every later one fail at
// once with the first error number; the next OpenRfc2217Line connects anew. A setting that
// the server does not acknowledge in time fails with rfcAckTimeout and leaves the line open.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "SerialLine.h"

struct TRfc2217Options {
    uint32_t ConnectMs = 1000;    // the TCP connection (after the host name's resolution)
    uint32_t NegotiateMs = 1000;  // the server's agreement to COM-port control and binary mode
    uint32_t AckMs = 1000;        // the acknowledgement of each setting and purge
};

// Connects to "rfc2217://HOST:PORT" (Rfc2217Address.h), negotiates COM-port control and binary
// transmission both ways, and sets the line (SetLineState: 9600 8N1, no flow control, DTR and
// RTS on), each setting acknowledged with the value asked for. Returns the open line, or null
// with `result` saying why: rfcBadAddress for any other text (nothing is connected), the
// system's error or rfcConnectTimeout for a connection not made, rfcNegotiation... or
// rfcAck... for a server that does not take the protocol. Blocks at most about ConnectMs +
// NegotiateMs + AckMs (plus the name's resolution).
std::unique_ptr<ISerialLine> OpenRfc2217Line(const std::string& address, TLineResult& result,
                                             const TRfc2217Options& options = TRfc2217Options());
