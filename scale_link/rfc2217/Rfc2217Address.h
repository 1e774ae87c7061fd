// The address of a port on a network serial server, as a script or a technician writes it:
// "rfc2217://HOST:PORT". Pure.
//
// HOST is a DNS name or an IPv4 address (labels of letters, digits and hyphens, separated by
// single dots) or an IPv6 address in brackets ("[::1]"); PORT is 1..65535 in decimal digits
// without a leading zero. The scheme's letters may be of either case. Anything else is refused:
// no host, no port, a bad port, a user, a path, a query, spaces.
#pragma once
#include <cstdint>
#include <string>

struct TRfc2217Address {
    std::string Host;  // as written, without the brackets of an IPv6 address
    uint16_t Port = 0;
};

// True and `out` filled when `text` is such an address; false (out untouched) otherwise.
bool ParseRfc2217Address(const std::string& text, TRfc2217Address& out);
