/*
 * Drives the scale's protocol over a blocking COM handle, one byte or block at a time. The
 * constructor sets the line up so that reads return at once; Await builds the waiting on top of
 * that, by sleeping or spinning between polls. Exchange and TimedWeight follow the same path:
 * purge, address under mark parity, acknowledgement, the rest under space parity.
 */
#include "NaivePort.h"
#include <stdexcept>
#include <string>
#include "Meters.h"

namespace NBench {

namespace {
constexpr DWORD PollSleepMs = 10;  // the fixed sleep between polls of the naive client
constexpr std::int64_t SilenceUs = 800000;
constexpr std::uint8_t AckAddress = 0x77, AckCommand = 0x01, EndExchange = 0x10;
}  // namespace

TNaivePort::TNaivePort(int comPort) {
    const std::string path = "\\\\.\\COM" + std::to_string(comPort);
    // Share mode 0 keeps the port exclusive to this handle, and without the overlapped flag reads
    // and writes are synchronous.
    Handle.Reset(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!Handle) throw std::runtime_error("naive client: cannot open " + path);
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    GetCommState(Handle.Get(), &dcb);
    dcb.BaudRate = CBR_9600;
    dcb.ByteSize = 8;
    dcb.fParity = TRUE;
    dcb.Parity = SPACEPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fOutxCtsFlow = dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fOutX = dcb.fInX = FALSE;
    dcb.fBinary = TRUE;
    SetCommState(Handle.Get(), &dcb);
    // A read hands back at once whatever is queued; the client polls.
    COMMTIMEOUTS timeouts{};
    // MAXDWORD here gives the immediate return only while both read totals are zero, as the
    // initialiser leaves them.
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.WriteTotalTimeoutConstant = 1000;
    SetCommTimeouts(Handle.Get(), &timeouts);
    PurgeComm(Handle.Get(), PURGE_RXCLEAR | PURGE_TXCLEAR);
}

void TNaivePort::SetParity(BYTE parity) {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    GetCommState(Handle.Get(), &dcb);
    dcb.Parity = parity;
    SetCommState(Handle.Get(), &dcb);
}

void TNaivePort::Write(const std::uint8_t* bytes, int count) {
    DWORD put = 0;
    WriteFile(Handle.Get(), bytes, DWORD(count), &put, nullptr);
}

bool TNaivePort::Await(std::uint8_t* buffer, int count, bool spin) {
    int have = 0;
    std::int64_t last = NowUs();
    while (have < count) {
        DWORD got = 0;
        if (!ReadFile(Handle.Get(), buffer + have, DWORD(count - have), &got, nullptr)) got = 0;
        const std::int64_t now = NowUs();
        if (got > 0) {
            have += int(got);
            // Each arrival restarts the silence clock, so the limit applies to the gap between
            // bytes and not to the whole record.
            last = now;
            continue;
        }
        if (now - last > SilenceUs) return false;
        if (!spin) Sleep(PollSleepMs);
    }
    return true;
}

bool TNaivePort::AwaitByte(std::uint8_t expected, bool spin) {
    std::uint8_t byte = 0;
    return Await(&byte, 1, spin) && byte == expected;
}

bool TNaivePort::Exchange(std::uint8_t scale, std::uint8_t command, int goods, int sub, std::uint8_t* data, int length,
                          bool write) {
    // Bytes left over from a failed exchange would otherwise be taken for this one's
    // acknowledgement.
    PurgeComm(Handle.Get(), PURGE_RXCLEAR | PURGE_TXCLEAR);
    SetParity(MARKPARITY);
    Write(&scale, 1);
    if (!AwaitByte(AckAddress, false)) return false;
    // Parity changes back only after the acknowledgement, which shows that the address byte has
    // already left with its mark bit.
    SetParity(SPACEPARITY);
    Write(&command, 1);
    if (!AwaitByte(AckCommand, false)) return false;
    if (command == 5 || command == 6) {
        // The goods number goes low byte first: 999 is 0x03E7, sent as E7 03.
        const std::uint8_t header[3] = {std::uint8_t(goods & 0xFF), std::uint8_t(goods >> 8), std::uint8_t(sub)};
        Write(header, 3);
        if (!AwaitByte(AckCommand, false)) return false;
    }
    if (write) {
        Write(data, length);
    } else if (!Await(data, length, false)) {
        return false;
    }
    return AwaitByte(EndExchange, false);
}

bool TNaivePort::TimedWeight(std::uint8_t scale, std::int64_t& sentUs, std::int64_t& ackUs) {
    PurgeComm(Handle.Get(), PURGE_RXCLEAR | PURGE_TXCLEAR);
    SetParity(MARKPARITY);
    // The clock starts after the purge and the parity switch, which keeps their cost out of the
    // round trip.
    sentUs = NowUs();
    Write(&scale, 1);
    const bool acked = AwaitByte(AckAddress, true);
    ackUs = NowUs();
    if (!acked) return false;
    SetParity(SPACEPARITY);
    const std::uint8_t command = 9;
    Write(&command, 1);
    // Five bytes remain: the command's acknowledgement, three of weight, and the end byte.
    std::uint8_t rest[5];
    return Await(rest, 5, true) && rest[0] == AckCommand && rest[4] == EndExchange;
}

}  // namespace NBench
