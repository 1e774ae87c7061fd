// The claim a port holds on its device while it is open: a named kernel object per device, so
// that a second opener anywhere on the machine is refused as Windows refuses a second open of a
// serial port. Wine lets a port be opened twice, and two programs would then share the line's
// bytes, each blaming the line for the other's; with the claim the second is told at once that
// the port is held. The object lives exactly as long as a handle to it is open, so it dies with
// the port's close or with its process however that ends: no claim outlives its holder.
// Threading: any thread; the port claims on the main thread, its exchange thread lets go.
#pragma once
#include <windows.h>
#include <string>
#include "Owners.h"
#include "PortClaimName.h"

// Claims the device at devicePath. False: another opener holds it (in this process or another);
// claim stays empty and GetLastError() is ERROR_ACCESS_DENIED. True: claim holds the device
// until it is reset; or, where the system could make no object at all, claim is empty and the
// device's own open decides alone.
bool ClaimPort(const std::string& devicePath, TUniqueHandle& claim);
