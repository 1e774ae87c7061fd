// The faults a technician meets, one row each: how the virtual scale injects it, what the
// component's diagnostics interface must say about it, and what scalectl must say and exit
// with. diagnostics_tests checks the interface's columns, scalectl_tests the tool's.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "BilancoDiagnostics.h"

enum class TFaultOp { Weight, ReceiveMain };

enum class TFaultSetup {
    Fault,        // `Fault` is a control line for the next exchange
    WrongNumber,  // the operation addresses scale 3, which is not on the line
    PulledCable,  // the cable is pulled in the data phase and back 1.5 s later
    HeldPort,     // another program holds the port (`hold` ... `release`)
    NoSuchPort,   // a COM number nothing is linked to
};

struct TFaultCase {
    const char* Label;
    TFaultSetup Setup;
    const char* Fault;  // control line, for TFaultSetup::Fault
    TFaultOp Op;
    // Through the interface: the failed operation's exchange (Cause bcNone: ОткрытьПорт fails
    // and OpenError tells why).
    uint8_t Cause, Step, Expected, Came;
    uint16_t Length, Received;
    uint32_t OpenErrorOf;  // an error code ОткрытьПорт may give (NoSuchPort: 2 or 3)
    // Through scalectl.
    int ExitCode;
    const char* Fragment;
};

constexpr int WrongScaleNumber = 3;
constexpr int MissingCom = 49;  // nothing links it

inline const std::vector<TFaultCase>& FaultCases() {
    static const std::vector<TFaultCase> cases = {
        {"silence at the address", TFaultSetup::Fault, "fault add next 1 silence addr-ack", TFaultOp::Weight, bcSilence,
         bsAddress, 0x77, 0, 0, 0, 0, 5, "the scale did not answer its address within"},
        {"silence at the command", TFaultSetup::Fault, "fault add next 1 silence cmd-ack", TFaultOp::Weight, bcSilence,
         bsCommand, 0x01, 0, 0, 0, 0, 5, "answered its address but not the command 9 (get weight)"},
        {"silence at the header", TFaultSetup::Fault, "fault add next 1 silence header-ack", TFaultOp::ReceiveMain,
         bcSilence, bsHeader, 0x01, 0, 0, 0, 0, 5, "did not answer the goods header (goods 1, main record)"},
        {"silence at the data", TFaultSetup::Fault, "fault add next 1 silence data", TFaultOp::Weight, bcSilence,
         bsData, 0, 0, 3, 0, 0, 5, "sent none of the 3 bytes of the record"},
        {"silence at the end", TFaultSetup::Fault, "fault add next 1 silence end", TFaultOp::Weight, bcSilence, bsEnd,
         0x10, 0, 3, 3, 0, 5, "did not end the exchange (no 0x10 within"},
        {"wrong address ack", TFaultSetup::Fault, "fault add next 1 wrong addr-ack 85", TFaultOp::Weight, bcWrongByte,
         bsAddress, 0x77, 0x55, 0, 0, 0, 9,
         "the scale answered 0x55 where it acknowledges its address with 0x77: another device or a wrong speed"},
        {"wrong command ack", TFaultSetup::Fault, "fault add next 1 wrong cmd-ack 119", TFaultOp::Weight, bcWrongByte,
         bsCommand, 0x01, 0x77, 0, 0, 0, 9, "answered 0x77 where it acknowledges the command with 0x01"},
        {"wrong header ack", TFaultSetup::Fault, "fault add next 1 wrong header-ack 2", TFaultOp::ReceiveMain,
         bcWrongByte, bsHeader, 0x01, 0x02, 0, 0, 0, 9,
         "answered 0x02 where it acknowledges the goods header with 0x01"},
        {"wrong end byte", TFaultSetup::Fault, "fault add next 1 wrong end 17", TFaultOp::Weight, bcWrongByte, bsEnd,
         0x10, 0x11, 3, 3, 0, 9, "ended the exchange with 0x11 instead of 0x10"},
        {"cut record", TFaultSetup::Fault, "fault add next 1 cut 23", TFaultOp::ReceiveMain, bcCutRecord, bsData, 0, 0,
         61, 23, 0, 10, "the record was cut after 23 of 61 bytes"},
        {"pulled cable", TFaultSetup::PulledCable, "fault add next 1 unplug data 1500", TFaultOp::Weight,
         bcDeviceVanished, bsData, 0, 0, 3, 0, 0, 11, "vanished during the exchange"},
        {"wrong scale number", TFaultSetup::WrongNumber, "", TFaultOp::Weight, bcSilence, bsAddress, 0x77, 0, 0, 0, 0,
         5, "no answer from scale 3 on COM"},
        {"busy port", TFaultSetup::HeldPort, "", TFaultOp::Weight, bcNone, 0, 0, 0, 0, 0, ERROR_ACCESS_DENIED, 8,
         "could not be opened: another program holds it"},
        {"no such port", TFaultSetup::NoSuchPort, "", TFaultOp::Weight, bcNone, 0, 0, 0, 0, 0, ERROR_FILE_NOT_FOUND, 4,
         "could not be opened: the system has no such port"},
    };
    return cases;
}
