// What the component keeps about a failure (IBilancoDiagnostics), turned into a message that
// names the cause and what to check, and the exit code of that cause. Every text comes from
// Texts.h.
#pragma once
#include <windows.h>
#include <cstdint>
#include <string>
#include "BilancoDiagnostics.h"
#include "ExitCodes.h"
#include "PortName.h"

struct TDiagnosis {
    TExitCode Code = TExitCode::ScaleFailed;
    std::string Message;
};

// The end of a failed exchange. where: "scale 3 on COM2"; port: COM2.
TDiagnosis DiagnoseExchange(const TBilancoExchangeEnd& end, const std::string& where, const TPortName& port);
// ОткрытьПорт failed with this system error (0: not known; on a network port it may be one of
// the line's own, Rfc2217LineErrors.h); refusedSetting is the line setting the device refused
// (TBilancoPortSetting; bpsNone: the device did not open at all).
TDiagnosis DiagnoseOpen(DWORD systemError, const TPortName& port, uint8_t refusedSetting = bpsNone);

// The system's words for an error code or HRESULT ("" when it has none).
std::string SystemWords(DWORD error);
// "error 5: <the system's words>"; the network line's own numbers as "error 0x22170002: <words>".
std::string SystemText(DWORD error);
// "0x55".
std::string HexByte(uint8_t value);
// "9 (get weight)".
std::string CommandText(uint8_t command);
// "main record", "information line 3", "total weight" for a goods sub-record code.
std::string PartText(uint8_t subCode);
// "address", "command", ... for a TBilancoStep.
std::string StepName(uint8_t step);
// A short cause for the trace: "silence at the address step after 800 ms".
std::string CauseText(const TBilancoExchangeEnd& end);
