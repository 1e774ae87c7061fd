#include "PortClaim.h"

bool ClaimPort(const std::string& devicePath, TUniqueHandle& claim) {
    claim.Reset();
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
