// A Win32 COM port as a serial line (SerialLine.h): the device handle, opened without overlapped
// I/O, and the port's claim on it (PortClaim.h), both let go of together when the line goes.
// The settings Open wrote are kept here, so a parity switch writes them back with only the
// parity changed, and the read time-outs are written only when a slice changes.
#pragma once
#include <windows.h>
#include "Owners.h"
#include "SerialLine.h"

class TComLine : public ISerialLine {
public:
    // handle: an open device whose state is lineState (as the opener last wrote it), with the
    // port's time-outs set; claim: the port's claim on it.
    TComLine(HANDLE handle, const DCB& lineState, TUniqueHandle claim);

    TLineResult SetLineState() override;
    TLineResult SetParity(TSerialParity parity) override;
    TLineResult Write(const uint8_t* bytes, uint32_t count) override;
    TLineResult Read(uint8_t* buffer, uint32_t wanted, uint32_t sliceMs, uint32_t gapMs, uint32_t& got) override;
    TLineResult Query(uint32_t& queued, uint32_t& lineErrors) override;
    TLineResult Purge(bool input, bool output) override;

    // Sets the port's time-outs (ScaleTimeouts), as the exchange expects them from the start.
    TLineResult SetTimeouts();
    // Lets go of the device and then of the claim; every call fails from then on.
    void Close() override {
        Handle.Reset();
        Claim.Reset();
    }

private:
    TFileHandle Handle;
    TUniqueHandle Claim;  // after the device: a claim that is gone means a device that is free
    DCB LineState;
    uint32_t Slice;  // the read time-out in force (ms)
    uint32_t Gap;
};
