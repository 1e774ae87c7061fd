// IBilancoDiagnostics: the component's own interface for field diagnostics, found with
// QueryInterface on the component object. The 1C host never asks for it; tools (scalectl, the
// tests) do. It tells why the last exchange and the last failed operation ended, why the port
// did not open, and hands out a trace of every byte on the wire while the trace is on.
//
// Threading: every call on the host's main thread, like every other call of the component.
// The exchange thread only produces trace events; the caller takes them with TakeTrace.
//
// The records are plain data with a fixed layout; each starts with its own size, which the
// caller sets before the call and the component checks, so a tool built against another layout
// is refused with E_INVALIDARG instead of reading past a record. A record grows at its end only,
// and the component still takes the sizes it had before (and fills that much): a tool built
// against an older layout keeps working. The slots of the interface grow the same way.
#pragma once
#include <windows.h>
#include <unknwn.h>
#include <cstdint>

// {6A0C5E2B-3D1F-4B8E-9C47-1B2E5D7A9F30}
static const IID IID_IBilancoDiagnostics = {
    0x6a0c5e2b, 0x3d1f, 0x4b8e, {0x9c, 0x47, 0x1b, 0x2e, 0x5d, 0x7a, 0x9f, 0x30}};

// The step of an exchange at which it ended (the wire sequence: address, command, goods
// header, data phase, end byte).
enum TBilancoStep : uint8_t {
    bsNone = 0,     // no exchange yet
    bsAddress = 1,  // the address was sent; the scale's 0x77 was due
    bsCommand = 2,  // the command was sent; the scale's 0x01 was due
    bsHeader = 3,   // the goods header was sent; the scale's 0x01 was due
    bsData = 4,     // the read data phase: record bytes were due
    bsEnd = 5,      // the data phase was over; the scale's 0x10 was due
};

// How an exchange ended.
enum TBilancoCause : uint8_t {
    bcNone = 0,            // no exchange yet
    bcComplete = 1,        // the scale sent its end byte
    bcSilence = 2,         // no byte came within the silence limit at Step
    bcWrongByte = 3,       // Came arrived where Expected was due
    bcCutRecord = 4,       // the read record stopped after Received of Length bytes
    bcNoByte = 5,          // the driver announced a byte and the read gave none
    bcDeviceVanished = 6,  // the device stopped answering (adapter pulled, cable of a USB line)
    bcWriteFailed = 7,     // a write to the device failed (SystemError)
    bcNoRecord = 8,        // the exchange had no record buffer to send from
    bcByteAfterEnd = 9,    // Came arrived after the end byte: the read record may be shifted by
                           // one (a doubled acknowledgement), and was not taken
};

// Line errors that ClearCommError reported during the exchange (its CE_ flags, or-ed).
constexpr uint32_t BilancoLineFraming = 0x0008;    // CE_FRAME
constexpr uint32_t BilancoLineParity = 0x0004;     // CE_RXPARITY
constexpr uint32_t BilancoLineOverrun = 0x0002;    // CE_OVERRUN
constexpr uint32_t BilancoLineQueueFull = 0x0001;  // CE_RXOVER

#pragma pack(push, 4)
struct TBilancoExchangeEnd {
    uint32_t Size;        // sizeof(TBilancoExchangeEnd), set by the caller
    uint32_t Sequence;    // counts the exchanges that ended since the component was created
    uint8_t Cause;        // TBilancoCause
    uint8_t Step;         // TBilancoStep at which it ended
    uint8_t Expected;     // bcWrongByte: the byte that was due
    uint8_t Came;         // bcWrongByte: the byte that came
    uint8_t ScaleNumber;  // the exchange's address
    uint8_t Command;
    uint8_t SubCode;  // goods commands: the sub-record (33 main, 32 total, 1..12 a line)
    uint8_t Reserved;
    uint16_t GoodsNumber;  // goods commands: the header's goods number
    uint16_t Length;       // the data phase's record length (0: none)
    uint16_t Received;     // read phases: the record bytes that arrived
    uint16_t Reserved2;
    uint32_t SilenceMs;    // bcSilence, bcCutRecord: the silence that ended it, in ms
    uint32_t LineErrors;   // Bilanco Line* flags seen during the exchange
    uint32_t SystemError;  // bcDeviceVanished, bcWriteFailed: the system's error code
};

// The kind of operation that failed.
enum TBilancoOperation : uint8_t {
    boNone = 0,     // no operation has failed yet
    boSingle = 1,   // one exchange (weight, keys, label)
    boReceive = 2,  // ПринятьТовары
    boSend = 3,     // ОтправитьТовары
};

struct TBilancoFailure {
    uint32_t Size;       // sizeof(TBilancoFailure), set by the caller
    uint32_t Sequence;   // counts the failed operations since the component was created
    char EventName[24];  // the ending event's name, "SendGoodsEnd"; zero-terminated
    uint8_t Operation;   // TBilancoOperation
    uint8_t PortClosed;  // 1: the port was closed while the operation was pending
    uint8_t EntryParts;  // transfers: parts of the stopped entry that had ended (1 main, 2 lines)
    uint8_t Reserved;
    uint32_t EntriesDone;   // transfers: entries that had ended whole before the failure
    uint32_t EntriesTotal;  // transfers: entries the operation was to move
    uint32_t EntryIndex;    // transfers: the stopped entry, counted from 0 in transfer order
    uint16_t GoodsNumber;   // transfers: the stopped entry's goods number
    uint8_t SubCode;        // transfers: the part it stopped at (33 main, 32 total, 1..12 a line)
    uint8_t Reserved2;
    TBilancoExchangeEnd Exchange;  // the exchange that ended the operation
};

// One event of the wire trace.
enum TBilancoTraceKind : uint8_t {
    btSent = 1,            // a byte the component sent (Parity: its parity bit's setting)
    btReceived = 2,        // a byte the component received (parity not examined)
    btExchangeBegins = 3,  // Byte = command, Parity unused; ScaleNumber, SubCode, GoodsNumber set
    btExchangeEnds = 4,    // Byte = TBilancoCause, Parity = TBilancoStep
    btLost = 5,            // GoodsNumber: events dropped because the caller did not take them in time
};

// DCB codes. On a line that makes the ninth bit with even/odd parity a sent byte's Parity is the
// ninth bit it carried: bpMark or bpSpace.
enum TBilancoParity : uint8_t { bpNone = 0, bpMark = 3, bpSpace = 4, bpOther = 9 };

struct TBilancoTraceEvent {
    uint64_t TimeUs;  // microseconds since the trace was switched on
    uint8_t Kind;     // TBilancoTraceKind
    uint8_t Byte;
    uint8_t Parity;       // TBilancoParity of a sent byte
    uint8_t ScaleNumber;  // btExchangeBegins
    uint8_t SubCode;      // btExchangeBegins
    uint8_t Reserved;
    uint16_t GoodsNumber;  // btExchangeBegins; btLost: the count lost (at most 65535 per event)
};
// How the port makes the ninth bit (the address byte's parity bit 1, every other byte's 0).
enum TBilancoNinthBit : uint8_t {
    bnNone = 0,       // the port has not been opened (or its last open failed)
    bnMarkSpace = 1,  // the driver's mark and space parity
    bnEmulated = 2,   // even or odd parity chosen per byte, for adapters without mark and space
};

// How it learnt that way.
enum TBilancoNinthBitWhy : uint8_t {
    bwNone = 0,
    bwDriverTookMarkSpace = 1,  // the driver took mark and space (the default way)
    bwDriverRefused = 2,        // the driver refused mark/space: even/odd from the start
    bwScaleDeaf = 3,            // the scale was deaf with mark/space and answered with even/odd
    bwForced = 4,               // forced by SetNinthBit
};

// What SetNinthBit asks for.
enum TBilancoNinthBitChoice : uint8_t { bnAuto = 0, bnForceMarkSpace = 1, bnForceEmulated = 2 };

// The line setting that the device refused in the last ОткрытьПорт (the component's report
// " Порт COMn не принял настройку: ..." names the same one).
enum TBilancoPortSetting : uint8_t {
    bpsNone = 0,           // none: the port opened, or its device was missing or held
    bpsReadState = 1,      // the reading of the device's settings (GetCommState)
    bpsQueueSizes = 2,     // the driver's queues of 8192 bytes (SetupComm)
    bpsLineState = 3,      // 9600 baud, 8 data bits, 1 stop bit
    bpsSpaceParity = 4,    // space parity
    bpsMarkParity = 5,     // mark parity
    bpsTimeouts = 6,       // the read and write time-outs (SetCommTimeouts)
    bpsEvenOddParity = 7,  // even and odd parity, the ninth bit without mark and space
};

struct TBilancoLine {
    uint32_t Size;      // sizeof(TBilancoLine) or BilancoLineSizeNinthBit, set by the caller
    uint8_t NinthBit;   // TBilancoNinthBit
    uint8_t Why;        // TBilancoNinthBitWhy
    uint8_t Choice;     // TBilancoNinthBitChoice in force for the next open
    uint8_t Answered;   // 1: a scale has answered its address this way since the open
    uint8_t BothTried;  // 1: the last address that got no answer got none either way
    uint8_t Reserved[3];
    uint32_t Switches;  // bnEmulated: the parity switches made since the open
    // The last ОткрытьПорт's outcome.
    uint8_t RefusedSetting;  // TBilancoPortSetting
    uint8_t Reserved2[3];
    uint32_t OpenError;  // the system's error code, as GetOpenError: of the refused setting's call
                         // when RefusedSetting says one; 0 after an open that succeeded
};
// The size of TBilancoLine before the open's outcome joined it: GetLine fills that part only.
constexpr uint32_t BilancoLineSizeNinthBit = 16;
#pragma pack(pop)

// Slots after the three of IUnknown, in this order.
struct IBilancoDiagnostics : public IUnknown {
    // The end of the last exchange (Cause bcNone before the first). S_OK; E_POINTER for null,
    // E_INVALIDARG when end->Size is not sizeof(TBilancoExchangeEnd).
    virtual HRESULT STDMETHODCALLTYPE GetLastExchange(TBilancoExchangeEnd* end) = 0;
    // The last failed operation (Operation boNone before the first). Same answers.
    virtual HRESULT STDMETHODCALLTYPE GetLastFailure(TBilancoFailure* failure) = 0;
    // The system's error code of the last ОткрытьПорт that failed, 0 after one that opened.
    virtual HRESULT STDMETHODCALLTYPE GetOpenError(DWORD* systemError) = 0;
    // Switches the wire trace on (keeping at most `capacity` untaken events; 0: a default of
    // 65536) or off (dropping what was not taken). Off by default; then it costs one flag test
    // per byte.
    virtual HRESULT STDMETHODCALLTYPE SetTrace(BOOL on, DWORD capacity) = 0;
    // Moves up to `capacity` events, oldest first, into `events`; *taken says how many. Never
    // blocks beyond a short lock shared with the exchange thread.
    virtual HRESULT STDMETHODCALLTYPE TakeTrace(TBilancoTraceEvent* events, DWORD capacity, DWORD* taken) = 0;
    // How the port makes the ninth bit and how it learnt it; which line setting the last open's
    // device refused, and the system's error of that open. S_OK; E_POINTER for null,
    // E_INVALIDARG when line->Size is neither sizeof(TBilancoLine) nor BilancoLineSizeNinthBit.
    virtual HRESULT STDMETHODCALLTYPE GetLine(TBilancoLine* line) = 0;
    // Forces the way of the ninth bit (TBilancoNinthBitChoice) from the next ОткрытьПорт on;
    // bcAuto (the default) lets the port learn it. E_INVALIDARG for another value.
    virtual HRESULT STDMETHODCALLTYPE SetNinthBit(DWORD choice) = 0;
};
