#include "ComLine.h"
#include "LineSettings.h"

namespace {
TLineResult LastError() { return TLineResult::Failure(GetLastError()); }
}  // namespace

TComLine::TComLine(HANDLE handle, const DCB& lineState, TUniqueHandle claim)
    : Handle(handle), Claim(std::move(claim)), LineState(lineState) {
    const COMMTIMEOUTS timeouts = ScaleTimeouts();
    Slice = timeouts.ReadTotalTimeoutConstant;
    Gap = timeouts.ReadIntervalTimeout;
}

TLineResult TComLine::SetLineState() {
    ApplyScaleLineSettings(LineState, LineState.XonLim, LineState.XoffLim);
    LineState.Parity = NOPARITY;
    return SetCommState(Handle.Get(), &LineState) ? TLineResult::Success() : LastError();
}

TLineResult TComLine::SetTimeouts() {
    COMMTIMEOUTS timeouts = ScaleTimeouts();
    if (!SetCommTimeouts(Handle.Get(), &timeouts)) return LastError();
    Slice = timeouts.ReadTotalTimeoutConstant;
    Gap = timeouts.ReadIntervalTimeout;
    return TLineResult::Success();
}

TLineResult TComLine::SetParity(TSerialParity parity) {
    // Reading the state back first (GetCommState) would cost a second round of driver calls on
    // every switch, for settings that cannot have changed.
    return SetDeviceParity(Handle.Get(), LineState, uint8_t(parity)) ? TLineResult::Success() : LastError();
}

// Waits for its own completion; the write time-outs set at open bound it.
TLineResult TComLine::Write(const uint8_t* bytes, uint32_t count) {
    DWORD put = 0;
    if (!WriteFile(Handle.Get(), bytes, count, &put, nullptr)) return LastError();
    return put < count ? TLineResult::Failure(ERROR_WRITE_FAULT) : TLineResult::Success();
}

TLineResult TComLine::Read(uint8_t* buffer, uint32_t wanted, uint32_t sliceMs, uint32_t gapMs, uint32_t& got) {
    got = 0;
    // Only a silence close to its limit changes the slice (twice: there and back), so an
    // exchange whose bytes come in time costs no call for it. A refused one leaves the longer
    // slice in force: the machine then refuses a byte that such a read brings after the limit.
    if (sliceMs != Slice || gapMs != Gap) {
        COMMTIMEOUTS timeouts = ScaleTimeouts();
        timeouts.ReadTotalTimeoutConstant = sliceMs;
        timeouts.ReadIntervalTimeout = gapMs;
        if (SetCommTimeouts(Handle.Get(), &timeouts)) {
            Slice = sliceMs;
            Gap = gapMs;
        }
    }
    DWORD came = 0;
    if (!ReadFile(Handle.Get(), buffer, wanted, &came, nullptr)) return LastError();
    got = came > wanted ? wanted : came;
    return TLineResult::Success();
}

TLineResult TComLine::Query(uint32_t& queued, uint32_t& lineErrors) {
    DWORD errors = 0;
    COMSTAT status{};
    queued = 0;
    lineErrors = 0;
    if (!ClearCommError(Handle.Get(), &errors, &status)) return LastError();
    // CE_ flags are the line's numbers (SerialLine.h).
    lineErrors = errors & (CE_FRAME | CE_RXPARITY | CE_OVERRUN | CE_RXOVER);
    queued = status.cbInQue;
    return TLineResult::Success();
}

TLineResult TComLine::Purge(bool input, bool output) {
    DWORD flags = 0;
    if (input) flags |= PURGE_RXABORT | PURGE_RXCLEAR;
    if (output) flags |= PURGE_TXABORT | PURGE_TXCLEAR;
    return PurgeComm(Handle.Get(), flags) ? TLineResult::Success() : LastError();
}
