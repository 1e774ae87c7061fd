#include "LineSettings.h"
#include <cstddef>
#include <cstring>

namespace {
// The bit fields form the 32-bit word that follows BaudRate.
constexpr size_t FlagsOffset = offsetof(DCB, BaudRate) + sizeof(DWORD);
static_assert(offsetof(DCB, wReserved) == FlagsOffset + sizeof(uint32_t), "DCB flags word");
}  // namespace

std::string ScaleDevicePath(int32_t portNumber) { return "\\\\.\\COM" + std::to_string(portNumber); }

void ApplyScaleLineSettings(DCB& dcb, int32_t xonLimit, int32_t xoffLimit) {
    dcb.BaudRate = CBR_9600;
    dcb.XonLim = WORD(xonLimit);
    dcb.XoffLim = WORD(xoffLimit);
    dcb.ByteSize = 8;
    dcb.Parity = SPACEPARITY;
    dcb.StopBits = ONESTOPBIT;
    const uint32_t flags = ScaleDcbFlags;
    std::memcpy(reinterpret_cast<unsigned char*>(&dcb) + FlagsOffset, &flags, sizeof(flags));
}

uint32_t DcbFlagsWord(const DCB& dcb) {
    uint32_t flags = 0;
    std::memcpy(&flags, reinterpret_cast<const unsigned char*>(&dcb) + FlagsOffset, sizeof(flags));
    return flags;
}

COMMTIMEOUTS ScaleTimeouts() {
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = ReadGap;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = ReadSlice;
    timeouts.WriteTotalTimeoutMultiplier = 4;
    timeouts.WriteTotalTimeoutConstant = 250;
    return timeouts;
}

bool SetDeviceParity(HANDLE device, DCB& lineState, uint8_t parity) {
    // Reading the state back first (GetCommState) would cost a second round of driver calls
    // on every switch, two switches per exchange, for settings that cannot have changed.
    // Nor is a parity the device already has written again: Wine refuses that on a pty
    // (ERROR_INVALID_PARAMETER), and it changes nothing anyway.
    if (lineState.Parity == parity) return true;
    const uint8_t before = lineState.Parity;
    lineState.Parity = parity;
    if (SetCommState(device, &lineState)) return true;
    lineState.Parity = before;  // the device may have taken part of it; it is written in full next time
    return false;
}
