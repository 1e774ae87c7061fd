// Where a scale's line is, as a technician names it: a COM port by its number ("3", "COM3") or a
// port of a network serial server by its address ("rfc2217://HOST:PORT", which the component's
// ОткрытьПорт takes as text). Every message, report row and printed command names the port the
// way Shown() and Argument() spell it, so what the tool prints pastes back. Pure.
#pragma once
#include <string>

struct TPortName {
    int Number = 1;       // COMn, 1..255; 0 for a network port
    std::string Address;  // a network port's address as given; empty for a COM port

    bool Network() const { return !Address.empty(); }
    // "COM3", or the address.
    std::string Shown() const;
    // What --port takes back: "3", or the address.
    std::string Argument() const;
    // The same for every spelling of one port (the scheme and a DNS name in any case): the shop's
    // lanes and its checks for a scale named twice compare ports by it.
    std::string Key() const;
    // A part of a file name: "COM3", or "HOST-PORT" (an IPv6 address's colons as '-').
    std::string FilePart() const;
};

enum class TPortNameError {
    None,
    NotAPort,    // neither a number 1..255, COMn nor an address
    BadAddress,  // begins as an address ("rfc2217:") but is not one
};

// "3", "COM3" (any case, 1..255) or "rfc2217://HOST:PORT" (Rfc2217Address.h, strict). Spaces
// around it are dropped. `out` is untouched unless the answer is None.
TPortNameError ParsePortName(const std::string& text, TPortName& out);
