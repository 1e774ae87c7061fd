// The scale's line settings, applied to a DCB read from the device, and the port's time-outs.
// Win32 structures, but no device calls (SetDeviceParity aside): a test can check every field.
#pragma once
#include <windows.h>
#include <cstdint>
#include <string>

// "\\.\COM" followed by the number in decimal, without leading zeros.
std::string ScaleDevicePath(int32_t portNumber);

// 9600 baud, 8 data bits, space parity, one stop bit, the flags word 0x1011 (binary, DTR and
// RTS on, no flow control, no parity check) and the two flow limits. Every other member keeps
// the value the device reported.
void ApplyScaleLineSettings(DCB& dcb, int32_t xonLimit, int32_t xoffLimit);

// The whole 32-bit word of the DCB's bit fields.
uint32_t DcbFlagsWord(const DCB& dcb);

constexpr uint32_t ScaleDcbFlags = 0x1011;

// A read of n bytes blocks until they have come, or one slice has passed, or, once a byte has
// come, a gap without the next: the exchange thread reads slice after slice until the silence
// limit, and counts the silence from the return of the read that brought the last byte (at most
// a gap after it). Slices, not one read of the whole limit: a vanished device makes Wine spin
// inside a read until it ends. A write of n bytes may take 4 * n + 250 ms.
constexpr uint32_t ReadSlice = 100;  // ms
constexpr uint32_t ReadGap = 20;     // ms; a byte takes 1.15 ms at 9600 baud
COMMTIMEOUTS ScaleTimeouts();

// Sets the device's line settings to lineState with its parity replaced (lineState keeps the new
// parity). lineState must be what was last written to the device: nothing is read back, and a
// parity it already has is not written. False, with the system's error left in GetLastError,
// when the device refuses it.
bool SetDeviceParity(HANDLE device, DCB& lineState, uint8_t parity);
