// The name of the kernel object by which an open port claims its device (PortClaim.h): pure, so
// that a tool can look for a claim without the port's library.
#pragma once
#include <string>

// "\\.\COM3" -> "Global\Bilanco.Port.COM3": the device's own name, after the last backslash (a
// name holds none after its namespace), in the machine's namespace, since a serial port is the
// machine's whichever session opened it.
std::string PortClaimName(const std::string& devicePath);
