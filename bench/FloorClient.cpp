#include "FloorClient.h"
#include <stdexcept>
#include "CommandTable.h"
#include "LineSettings.h"
#include "Meters.h"

namespace NBench {

namespace {
constexpr DWORD SilenceMs = 800;  // the line's silence limit, as the component's
constexpr int InfoLines = 12;     // the label format the benchmark sets (B9)
}  // namespace

TFloorPort::TFloorPort(int comPort, TFloorReads reads) {
    const std::string path = "\\\\.\\COM" + std::to_string(comPort);
    Handle.Reset(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!Handle) throw std::runtime_error("floor client: cannot open " + path);
    Settings.DCBlength = sizeof Settings;
    if (!GetCommState(Handle.Get(), &Settings)) throw std::runtime_error("floor client: GetCommState failed");
    // The component's line settings: 9600 8-space-1, DTR and RTS on, no flow control, no parity
    // check on what comes in (the acks are checked).
    Settings.BaudRate = CBR_9600;
    Settings.ByteSize = 8;
    Settings.Parity = SPACEPARITY;
    Settings.StopBits = ONESTOPBIT;
    Settings.fBinary = TRUE;
    Settings.fParity = FALSE;
    Settings.fOutxCtsFlow = Settings.fOutxDsrFlow = FALSE;
    Settings.fDsrSensitivity = FALSE;
    Settings.fDtrControl = DTR_CONTROL_ENABLE;
    Settings.fRtsControl = RTS_CONTROL_ENABLE;
    Settings.fOutX = Settings.fInX = FALSE;
    Settings.fErrorChar = Settings.fNull = Settings.fAbortOnError = FALSE;
    SetParity(SPACEPARITY);
    // A read returns when its whole count has come, or after the silence limit; or, by the
    // component's rules, after one slice, or a gap after a byte (the header's constants).
    COMMTIMEOUTS timeouts{};
    timeouts.ReadTotalTimeoutConstant = SilenceMs;
    if (reads == TFloorReads::ComponentSlices) {
        timeouts.ReadIntervalTimeout = ReadGap;
        timeouts.ReadTotalTimeoutConstant = ReadSlice;
    }
    timeouts.WriteTotalTimeoutConstant = 1000;
    if (!SetCommTimeouts(Handle.Get(), &timeouts)) throw std::runtime_error("floor client: SetCommTimeouts failed");
    if (!PurgeComm(Handle.Get(), PURGE_RXCLEAR | PURGE_TXCLEAR)) throw std::runtime_error("floor client: PurgeComm");
}

bool TFloorPort::SetParity(BYTE parity) {
    Settings.Parity = parity;
    // Wine on a pty answers FALSE (error 87) to this call here although the parity is set: the
    // virtual scale checks every byte's parity and the run fails on a wrong one, so the answer
    // is not what decides.
    SetCommState(Handle.Get(), &Settings);
    return true;
}

bool TFloorPort::Write(const std::uint8_t* bytes, DWORD count) {
    DWORD put = 0;
    return WriteFile(Handle.Get(), bytes, count, &put, nullptr) && put == count;
}

// Read after read until the count has come or the line has been silent for the limit (counted
// from the return of a short read: the floor needs no finer silence). A read that brings the
// whole count costs no clock.
bool TFloorPort::Read(std::uint8_t* bytes, DWORD count) {
    DWORD have = 0;
    std::int64_t quietSince = -1;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(Handle.Get(), bytes + have, count - have, &got, nullptr)) return false;
        have += got;
        if (have >= count) return true;
        const std::int64_t now = NowUs();
        if (got > 0 || quietSince < 0)
            quietSince = now;
        else if (now - quietSince >= std::int64_t(SilenceMs) * 1000)
            return false;
    }
}

bool TFloorPort::Exchange(std::uint8_t scale, std::uint8_t command, int goods, std::uint8_t sub, int length,
                          bool write) {
    if (MarksOn) Marks.push_back(NowUs());
    if (!PurgeComm(Handle.Get(), PURGE_RXCLEAR | PURGE_TXCLEAR | PURGE_RXABORT | PURGE_TXABORT)) return false;
    if (MarksOn) Marks.push_back(NowUs());
    if (!SetParity(MARKPARITY)) return false;
    if (MarksOn) Marks.push_back(NowUs());
    if (!Write(&scale, 1) || !Read(Buffer, 1) || Buffer[0] != ackAddress) return false;
    if (!SetParity(SPACEPARITY) || !Write(&command, 1) || !Read(Buffer, 1) || Buffer[0] != ackCommand) return false;
    if (CommandHasHeader(command)) {
        const std::uint8_t header[3] = {std::uint8_t(goods & 0xFF), std::uint8_t(goods >> 8), sub};
        if (!Write(header, 3) || !Read(Buffer, 1) || Buffer[0] != ackCommand) return false;
    }
    if (write) {
        for (int i = 0; i < length; ++i)
            Buffer[i] = std::uint8_t(goods + i);
        return Write(Buffer, DWORD(length)) && Read(Buffer, 1) && Buffer[0] == endExchange;
    }
    // The record and the end byte in one read: their count is known.
    return Read(Buffer, DWORD(length + 1)) && Buffer[length] == endExchange;
}

bool TFloorPort::Transfer(std::uint8_t scale, const TShape& shape, std::string& problem) {
    const bool send = shape.Operation == TOperation::Send;
    const std::uint8_t command = send ? cmdWriteGoods : cmdReadGoods;
    const int mask = shape.EffectiveParts();
    for (int n = 1; n <= shape.Count; ++n) {
        bool ok = true;
        const char* what = "";
        if (shape.Operation == TOperation::Weight) {
            what = "weight";
            ok = Exchange(scale, cmdGetWeight, 0, 0, 3, false);
        }
        if (ok && (mask & 1)) {
            what = "main record";
            ok = Exchange(scale, command, n, subGoodsData, 61, send);
        }
        for (int line = 1; ok && (mask & 2) && line <= InfoLines; ++line) {
            what = "information line";
            ok = Exchange(scale, command, n, std::uint8_t(subInfoLine + line - 1), 48, send);
        }
        if (ok && (mask & 4)) {
            what = "total";
            ok = Exchange(scale, command, n, subGoodsTotal, 3, false);
        }
        if (!ok) {
            problem = std::string("the floor client's exchange failed: ") + what + " of entry " + std::to_string(n);
            return false;
        }
    }
    return true;
}

namespace {

struct TFloorJob {
    TFloorPort* Port;
    std::uint8_t Scale;
    const TShape* Shape;
    HANDLE Done;     // set by the thread when the transfer is over
    HANDLE Release;  // set by the caller once it has counted the thread's CPU
    std::string Problem;
    bool Ok = false;
};

DWORD WINAPI FloorThread(void* p) {
    TFloorJob& job = *static_cast<TFloorJob*>(p);
    job.Ok = job.Port->Transfer(job.Scale, *job.Shape, job.Problem);
    SetEvent(job.Done);
    WaitForSingleObject(job.Release, INFINITE);
    return 0;
}

}  // namespace

bool RunFloorTransfer(TFloorPort& port, std::uint8_t scale, const TShape& shape, std::string& problem,
                      const std::function<void()>& atEnd) {
    TUniqueHandle done(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    TUniqueHandle release(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (!done || !release) {
        problem = "the floor client's events could not be made";
        return false;
    }
    TFloorJob job{&port, scale, &shape, done.Get(), release.Get(), {}, false};
    TUniqueHandle thread(CreateThread(nullptr, 0, FloorThread, &job, 0, nullptr));
    if (!thread) {
        problem = "the floor client's thread could not be made";
        return false;
    }
    HANDLE ends[2] = {done.Get(), thread.Get()};
    WaitForMultipleObjects(2, ends, FALSE, INFINITE);
    if (atEnd) atEnd();
    SetEvent(release.Get());
    if (WaitForSingleObject(thread.Get(), INFINITE) != WAIT_OBJECT_0) {
        problem = "the floor client's thread could not be waited for";
        return false;
    }
    problem = job.Problem;
    return job.Ok;
}

}  // namespace NBench
