// The states and requests of the exchange machine, and its note of how an exchange ended: the
// parts that the port keeps for diagnostics. Pure: no Win32.
#pragma once
#include <cstdint>

enum class TExchangeState : uint8_t {
    Idle = 0,             // no exchange; the thread waits for a start or a stop
    AwaitAddressAck = 1,  // the address was sent; ackAddress is due
    AwaitCommandAck = 2,  // the command was sent; ackCommand is due
    AwaitHeaderAck = 3,   // the goods header was sent; ackCommand is due
    ReceivingData = 4,    // the read data phase runs
    AwaitEnd = 5,         // the data phase is over; endExchange is due
};

struct TExchangeRequest {
    uint8_t ScaleNumber = 0;
    uint8_t Command = 0;
    uint8_t SubCode = 0;
    uint16_t GoodsNumber = 0;
    bool HasData = true;  // false: no record buffer: a read phase is drained and never ends,
                          // a write phase fails at once
};

// Why an exchange ended, kept for diagnostics. The numbers are those of TBilancoCause.
enum class TExchangeCause : uint8_t {
    None = 0,
    Complete = 1,
    Silence = 2,         // no byte within the silence limit
    WrongByte = 3,       // Came where Expected was due
    CutRecord = 4,       // silence in the read data phase after part of the record
    NoByte = 5,          // a receive event whose read gave nothing
    DeviceVanished = 6,  // the device stopped answering the thread's queries
    WriteFailed = 7,     // a write to the device failed
    NoRecord = 8,        // no record buffer for a write phase
    ByteAfterEnd = 9,    // a byte came after the end byte: the record may be shifted by one
};

// The end of the last exchange: where it stopped and on what. Step is the state it ended in
// (the numbers of TExchangeState).
struct TExchangeEnd {
    TExchangeCause Cause = TExchangeCause::None;
    TExchangeState Step = TExchangeState::Idle;
    uint8_t Expected = 0;
    uint8_t Came = 0;          // WrongByte: the byte that came; ByteAfterEnd: the byte after the end
    TExchangeRequest Request;
    uint16_t Length = 0;       // the data phase's record length
    uint16_t Received = 0;     // read phases: record bytes that arrived
    uint32_t SilenceMs = 0;    // Silence, CutRecord: how long the line had been quiet (before
                               // the byte that came too late, when one did)
    uint32_t LineErrors = 0;   // what the driver reported during the exchange, or-ed
    uint32_t SystemError = 0;  // DeviceVanished, WriteFailed
};
