/*
 * Turns what the user typed into a port and spells that port for messages, arguments, comparison
 * and file names. Parsing tries a COM number first, then a network address; a non-empty address is
 * what marks a port as a network one, and the other methods branch on that.
 */
#include "PortName.h"
#include "Rfc2217Address.h"

namespace {

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string Lowered(std::string text) {
    for (char& c : text)
        c = Lower(c);
    return text;
}

// The limit of 9 digits keeps std::stoi from overflowing. Leading zeros pass, so "COM007" gives 7,
// while a bare "com" fails the digit test.
bool ComNumber(std::string text, int& number) {
    if (text.size() > 3 && Lowered(text.substr(0, 3)) == "com") text = text.substr(3);
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    const int n = std::stoi(text);
    if (n < 1 || n > 255) return false;
    number = n;
    return true;
}

}  // namespace

std::string TPortName::Shown() const { return Network() ? Address : "COM" + std::to_string(Number); }

std::string TPortName::Argument() const { return Network() ? Address : std::to_string(Number); }

std::string TPortName::Key() const {
    if (!Network()) return Shown();
    TRfc2217Address address;
    // An address that does not parse is compared exactly as it was given.
    if (!ParseRfc2217Address(Address, address)) return Address;
    return "rfc2217://" + Lowered(address.Host) + ":" + std::to_string(address.Port);
}

std::string TPortName::FilePart() const {
    if (!Network()) return Shown();
    TRfc2217Address address;
    if (!ParseRfc2217Address(Address, address)) return "network";
    std::string host = address.Host;
    // Windows file names cannot hold a colon: host "fe80::1" with port 4000 gives "fe80--1-4000".
    for (char& c : host)
        if (c == ':') c = '-';
    return host + "-" + std::to_string(address.Port);
}

TPortNameError ParsePortName(const std::string& raw, TPortName& out) {
    const std::string text = Trimmed(raw);
    int number = 0;
    if (ComNumber(text, number)) {
        out = TPortName{number, {}};
        return TPortNameError::None;
    }
    TRfc2217Address address;
    if (ParseRfc2217Address(text, address)) {
        out = TPortName{0, text};
        return TPortNameError::None;
    }
    // The prefix only selects the error: "rfc2217:x" is a bad address, "COM256" is no port.
    return Lowered(text.substr(0, 8)) == "rfc2217:" ? TPortNameError::BadAddress : TPortNameError::NotAPort;
}
