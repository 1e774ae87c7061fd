// The scale's line settings, applied to a DCB read from the device, and the port's time-outs.
// Win32 structures, but no device calls (SetDeviceParity aside): a test can check every field.
#pragma once
#include <windows.h>
#include <cstdint>
#include <string>
#include "ReadTiming.h"

// "\\.\COM" followed by the number in decimal, without leading zeros.
std::string ScaleDevicePath(int32_t portNumber);

// 9600 baud, 8 data bits, space parity, one stop bit, the flags word 0x1011 (binary, DTR and
// RTS on, no flow control, no parity check) and the two flow limits. Every other member keeps
// the value the device reported.
void ApplyScaleLineSettings(DCB& dcb, int32_t xonLimit, int32_t xoffLimit);

// The whole 32-bit word of the DCB's bit fields.
uint32_t DcbFlagsWord(const DCB& dcb);

constexpr uint32_t ScaleDcbFlags = 0x1011;

// The port's time-outs: reads as ReadTiming.h says (ReadSlice, ReadGap), writes 4 * n + 250 ms.
COMMTIMEOUTS ScaleTimeouts();

// Sets the device's line settings to lineState with its parity replaced (lineState keeps the new
// parity). lineState must be what was last written to the device: nothing is read back, and a
// parity it already has is not written. False, with the system's error left in GetLastError,
// when the device refuses it.
bool SetDeviceParity(HANDLE device, DCB& lineState, uint8_t parity);
