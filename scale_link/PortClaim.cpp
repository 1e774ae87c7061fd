#include "PortClaim.h"

std::string PortClaimName(const std::string& devicePath) {
    // A name may hold no backslash after its namespace: the device's own name, after the last.
    const size_t last = devicePath.find_last_of('\\');
    return "Global\\Bilanco.Port." + (last == std::string::npos ? devicePath : devicePath.substr(last + 1));
}

bool ClaimPort(const std::string& devicePath, TUniqueHandle& claim) {
    claim.Reset();
    // Global: a serial port is the machine's, whichever session opened it.
    SetLastError(ERROR_SUCCESS);
    TUniqueHandle object(CreateMutexA(nullptr, FALSE, PortClaimName(devicePath).c_str()));
    const DWORD error = GetLastError();
    if (object && error == ERROR_ALREADY_EXISTS) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    // Another user's claim is there but not open to us: held all the same.
    if (!object && error == ERROR_ACCESS_DENIED) return false;
    claim = std::move(object);  // empty when no object could be made: nothing to go by
    return true;
}
