/*
 * Splits an address text into host and port by plain string scanning, without touching the
 * network. ParseRfc2217Address strips the scheme, takes the host either from brackets or up to the
 * first colon, checks it with the helper for that form and hands the text after the colon to
 * ParsePort. The result is stored only after every check has passed.
 */
#include "Rfc2217Address.h"

namespace {

constexpr char scheme[] = "rfc2217://";
constexpr size_t schemeLength = sizeof scheme - 1;
constexpr size_t maxNameLength = 253;  // DNS
constexpr size_t maxLabelLength = 63;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool SchemeMatches(const std::string& text) {
    if (text.size() < schemeLength) return false;
    for (size_t i = 0; i < schemeLength; ++i)
        if (Lower(text[i]) != scheme[i]) return false;
    return true;
}

// Labels of letters, digits and inner hyphens, joined by single dots.
bool IsHostName(const std::string& name) {
    if (name.empty() || name.size() > maxNameLength) return false;
    size_t labelStart = 0;
    // Runs one step past the end so that the last label is closed like one before a dot: "a.bc" is
    // measured at i = 1 (length 1) and i = 4 (length 2). A leading, doubled or trailing dot gives
    // a label of length 0.
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && name[i] != '.') {
            if (!IsLetter(name[i]) && !IsDigit(name[i]) && name[i] != '-') return false;
            continue;
        }
        const size_t length = i - labelStart;
        if (length == 0 || length > maxLabelLength) return false;
        if (name[labelStart] == '-' || name[i - 1] == '-') return false;
        labelStart = i + 1;
    }
    return true;
}

// Hex groups, colons and (for an embedded IPv4 address) dots; the resolver judges the rest.
bool IsIpv6Text(const std::string& text) {
    if (text.size() < 2 || text.size() > 45 || text.find(':') == std::string::npos) return false;
    for (char c : text)
        if (!IsHex(c) && c != ':' && c != '.') return false;
    return true;
}

bool ParsePort(const std::string& text, uint16_t& port) {
    // Five digits keep the sum at 99999 or less, so it cannot overflow before the range check.
    // Refusing a leading zero refuses port 0 too.
    if (text.empty() || text.size() > 5 || text[0] == '0') return false;
    uint32_t value = 0;
    for (char c : text) {
        if (!IsDigit(c)) return false;
        value = value * 10 + uint32_t(c - '0');
    }
    if (value > 65535) return false;
    port = uint16_t(value);
    return true;
}

}  // namespace

bool ParseRfc2217Address(const std::string& text, TRfc2217Address& out) {
    if (!SchemeMatches(text)) return false;
    const std::string rest = text.substr(schemeLength);
    std::string host;
    size_t portColon;
    if (!rest.empty() && rest[0] == '[') {
        const size_t close = rest.find(']');
        if (close == std::string::npos) return false;
        host = rest.substr(1, close - 1);
        if (!IsIpv6Text(host)) return false;
        portColon = close + 1;
        if (portColon >= rest.size() || rest[portColon] != ':') return false;
    } else {
        // An IPv6 address without brackets, such as "::1", ends up with an empty host here and is
        // refused.
        portColon = rest.find(':');
        if (portColon == std::string::npos) return false;
        host = rest.substr(0, portColon);
        if (!IsHostName(host)) return false;
    }
    uint16_t port = 0;
    if (!ParsePort(rest.substr(portColon + 1), port)) return false;
    out.Host = host;
    out.Port = port;
    return true;
}
