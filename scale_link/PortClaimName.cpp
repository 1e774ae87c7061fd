/*
 * Names a claim after the text behind the path's last backslash, or the whole path if it has none.
 */
#include "PortClaimName.h"

std::string PortClaimName(const std::string& devicePath) {
    const size_t last = devicePath.find_last_of('\\');
    return "Global\\Bilanco.Port." + (last == std::string::npos ? devicePath : devicePath.substr(last + 1));
}
