// The client's side of Telnet COM-port control (RFC 2217) over one TCP stream to a network
// serial server (a Moxa-type device server, ser2net), as values: an encoder of what the client
// sends and a byte-at-a-time decoder of what the server sends. Pure: no sockets, no clock; the
// device that owns the socket pumps bytes through it.
//
// A session, as the device runs it:
//   1. Connect with TCP_NODELAY on (every parity switch and handshake byte is a small write that
//      must not wait for Nagle's algorithm), send Rfc2217Opening() at once, and build a
//      TRfc2217Decoder (it takes the opening as sent).
//   2. Feed every received byte to the decoder; send every step's Reply bytes back at once.
//      Ready() says that the server has taken the COM-port option and binary transmission both
//      ways; Refused() that it never will: give up then, since a server in Telnet's text mode
//      may drop the NUL after a CR, and records would not be byte-exact.
//   3. Send the line settings (SetBaudRate, SetDataSize, SetStopSize, SetControl(NoFlow), the
//      parity) and wait for their acknowledgements (TRfc2217Kind::Ack with the client's command
//      code and the value the server applied: compare it, a server may answer with another).
//      DTR and RTS requests may be sent too, but never wait for their acknowledgement: ser2net
//      on a pty never sends one.
//   4. Data goes out through AppendTelnetData (0xFF doubled) and comes in as Data steps.
//
// Parity switches: a server acknowledges SET-PARITY when it has applied it, not when the bytes
// sent before it have left its UART, and ser2net applies it at once. So before a switch the
// client waits until its earlier bytes are on the wire: the server's round trip (as measured
// by an acknowledgement) plus the byte time of what is still due (NinthBit.h: ByteTimeMicros).
// Where the scale has answered the bytes before the switch (the address, before space), they
// have left already.
//
// ser2net 4.3, measured: it offers WILL/DO SUPPRESS-GO-AHEAD, WILL ECHO (refused here), DO and
// WILL BINARY and DO COM-PORT by itself, and takes COM-port settings even from a client that
// agreed to nothing; its acknowledgement of a setting takes about 0.03 ms on the loopback. It
// writes with Nagle's algorithm on, so a client that delays its ACKs sees about one answer in 37
// held back 40 ms: on Linux set TCP_QUICKACK after every read (the kernel clears it), or have
// the server's accepter say tcp(nodelay).
//
// Threading: the encoder is free functions; a decoder belongs to the one thread that reads its
// socket.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

using TRfcBytes = std::vector<uint8_t>;

// Telnet commands (RFC 854).
constexpr uint8_t telnetIac = 255;
constexpr uint8_t telnetDont = 254;
constexpr uint8_t telnetDo = 253;
constexpr uint8_t telnetWont = 252;
constexpr uint8_t telnetWill = 251;
constexpr uint8_t telnetSb = 250;  // subnegotiation begins
constexpr uint8_t telnetSe = 240;  // subnegotiation ends

// Telnet options the client uses: binary transmission (RFC 856) both ways, so that CR and NUL
// pass as they are; suppress go-ahead (RFC 858) both ways, a full-duplex line; the COM-port
// option (RFC 2217) on the client's side. ser2net asks for all of them itself; it also offers
// ECHO, which the client refuses.
constexpr uint8_t optBinary = 0;
constexpr uint8_t optSuppressGoAhead = 3;
constexpr uint8_t optComPort = 44;

// COM-port commands as the client sends them; the server answers with the same code + 100.
enum class TComPortCommand : uint8_t {
    Signature = 0,
    SetBaudRate = 1,  // 4 bytes, network order
    SetDataSize = 2,
    SetParity = 3,
    SetStopSize = 4,
    SetControl = 5,
    NotifyLineState = 6,  // server to client only (106)
    NotifyModemState = 7,  // server to client only (107)
    FlowControlSuspend = 8,
    FlowControlResume = 9,
    SetLineStateMask = 10,
    SetModemStateMask = 11,
    PurgeData = 12,
};
constexpr uint8_t comPortServerOffset = 100;

enum class TRfcParity : uint8_t { Query = 0, None = 1, Odd = 2, Even = 3, Mark = 4, Space = 5 };
enum class TRfcStopSize : uint8_t { Query = 0, One = 1, Two = 2, OneAndHalf = 3 };
// The SET-CONTROL values the client uses (RFC 2217 has more: break, inbound flow, ...).
enum class TRfcControl : uint8_t {
    QueryFlow = 0,
    NoFlow = 1,
    XonXoff = 2,
    Hardware = 3,
    DtrOn = 8,
    DtrOff = 9,
    RtsOn = 11,
    RtsOff = 12,
};
// PURGE-DATA: the server's buffer of bytes received from the line (towards the client), of
// bytes to transmit to the line, or both.
enum class TRfcPurge : uint8_t { Received = 1, Transmit = 2, Both = 3 };

// --- Encoder: each appends to `out` and returns it, so calls chain into one write. ---

// The client's opening: WILL BINARY, DO BINARY, WILL SUPPRESS-GO-AHEAD, DO SUPPRESS-GO-AHEAD,
// WILL COM-PORT-OPTION.
TRfcBytes& AppendRfc2217Opening(TRfcBytes& out);
// Data bytes with every 0xFF doubled.
TRfcBytes& AppendTelnetData(TRfcBytes& out, const uint8_t* bytes, size_t count);
// IAC SB 44 <command> <value, 0xFF doubled> IAC SE.
TRfcBytes& AppendComPort(TRfcBytes& out, TComPortCommand command, const uint8_t* value, size_t count);
TRfcBytes& AppendSetBaudRate(TRfcBytes& out, uint32_t baud);  // 0 asks for the current rate
TRfcBytes& AppendSetDataSize(TRfcBytes& out, uint8_t bits);   // 5..8; 0 asks
TRfcBytes& AppendSetParity(TRfcBytes& out, TRfcParity parity);
TRfcBytes& AppendSetStopSize(TRfcBytes& out, TRfcStopSize stop);
TRfcBytes& AppendSetControl(TRfcBytes& out, TRfcControl control);
TRfcBytes& AppendPurgeData(TRfcBytes& out, TRfcPurge purge);
// Which line and modem state changes the server notifies (0: none).
TRfcBytes& AppendSetLineStateMask(TRfcBytes& out, uint8_t mask);
TRfcBytes& AppendSetModemStateMask(TRfcBytes& out, uint8_t mask);

// The same as new byte strings, for one-off writes and tables.
TRfcBytes Rfc2217Opening();
TRfcBytes EncodeTelnetData(const uint8_t* bytes, size_t count);
TRfcBytes EncodeComPort(TComPortCommand command, const uint8_t* value, size_t count);

// --- Decoder ---

enum class TRfc2217State : uint8_t {
    Data,       // idle: the next byte is data or IAC
    Command,    // after IAC
    Option,     // after IAC WILL / WONT / DO / DONT: the option is due
    SubOption,  // after IAC SB: the option is due
    SubData,    // inside a subnegotiation
    SubIac,     // IAC inside a subnegotiation: SE ends it, IAC is a 0xFF value byte
};

enum class TRfc2217Kind : uint8_t {
    None,          // the byte was taken; nothing to report (part of a command, NOP, GA, ...)
    Data,          // Byte is a data byte from the line
    Option,        // the server's WILL/WONT/DO/DONT (Verb, Option); Reply holds the answer
    Ack,           // a COM-port answer to a setting: Command is the client's code, Value the value
    Notification,  // NOTIFY-LINESTATE/MODEMSTATE, FLOWCONTROL-SUSPEND/RESUME: not data, no answer
    Signature,     // the server's signature (its text: ValueBytes()), or, empty, its request for ours
    Malformed,     // a subnegotiation cut off, too long or not of the COM-port option, or a byte
                   // after IAC that is no command: dropped
};

struct TRfc2217Step {
    TRfc2217Kind Kind = TRfc2217Kind::None;
    uint8_t Byte = 0;                 // Data
    uint8_t Verb = 0, Option = 0;     // Option: the server's verb and option
    uint8_t Reply[3] = {0, 0, 0};     // what to send back now (IAC verb option), if ReplyCount
    uint8_t ReplyCount = 0;
    TComPortCommand Command = TComPortCommand::Signature;  // Ack, Notification, Signature
    uint32_t Value = 0;               // the first four value bytes read big-endian (a baud rate)
    uint8_t ValueCount = 0;           // how many value bytes came
};

// The state of one option on one side (ours: the client's WILL; theirs: the server's).
enum class TOptionState : uint8_t { Off, Asked, On };

class TRfc2217Decoder {
public:
    // A subnegotiation longer than this (its command byte and value) is dropped as Malformed
    // and the decoder goes back to data: a server that never ends one cannot stall the line.
    static constexpr size_t SubLimit = 64;

    // Takes Rfc2217Opening() as sent: the options it asks for are Asked.
    TRfc2217Decoder();

    // One byte from the server. Never blocks, never fails: garbage ends as None or Malformed
    // steps and the decoder is back in the Data state after any complete command.
    TRfc2217Step Feed(uint8_t byte);

    TRfc2217State State() const { return Current; }
    // The server has agreed to the COM-port option and to binary transmission both ways.
    bool Ready() const;
    // The server has refused one of them: it will not become Ready without a new connection.
    bool Refused() const { return RefusedOption; }
    // Where an option stands: the client's side (optBinary, optSuppressGoAhead, optComPort) and
    // the server's (optBinary, optSuppressGoAhead); Off for any other.
    TOptionState Ours(uint8_t option) const;
    TOptionState Theirs(uint8_t option) const;
    // The value bytes of the last Ack, Notification or Signature (its ValueCount of them),
    // valid until the next Feed.
    const uint8_t* ValueBytes() const { return Sub + 1; }

private:
    TRfc2217Step AfterIac(uint8_t byte);
    TRfc2217Step Negotiate(uint8_t option);
    TRfc2217Step EndSubnegotiation();
    static int OptionIndex(uint8_t option, bool ours);

    TRfc2217State Current = TRfc2217State::Data;
    uint8_t PendingVerb = 0;
    uint8_t SubOptionCode = 0;
    uint8_t Sub[SubLimit] = {};  // the command byte, then the value
    size_t SubCount = 0;
    // Binary, suppress go-ahead, COM-port; all asked by the opening (the server has no COM-port
    // side).
    TOptionState OurStates[3] = {TOptionState::Asked, TOptionState::Asked, TOptionState::Asked};
    TOptionState TheirStates[2] = {TOptionState::Asked, TOptionState::Asked};
    bool RefusedOption = false;
};

// What a chunk of received bytes gave: the data in order, the answers to send, and the other
// steps (Option, Ack, Notification, Signature, Malformed) in order.
struct TRfc2217Chunk {
    TRfcBytes Data;
    TRfcBytes Replies;
    std::vector<TRfc2217Step> Events;
};
TRfc2217Chunk DecodeRfc2217Chunk(TRfc2217Decoder& decoder, const uint8_t* bytes, size_t count);
