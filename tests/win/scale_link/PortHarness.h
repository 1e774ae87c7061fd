// A port driven the way the operation layer drives it, and virtual scales on Wine COM ports.
// Scales are launched once per COM number and kept for the test run.
#pragma once
#include <windows.h>
#include <cstdint>
#include <string>
#include <vector>
#include "VirtualScaleClient.h"
#include "ScaleComPort.h"

using NVirtualScaleClient::TBytes;
using NVirtualScaleClient::TFaultAction;
using NVirtualScaleClient::TFaultStep;
using NVirtualScaleClient::TVirtualScale;

constexpr int ScaleAddress = 1;  // the virtual scale's number

// The scale on Wine COM port com (11..19), launched on first use, reset to a clean line:
// line timing, no faults, wire log on and empty.
TVirtualScale& ScaleOn(int com);

// The host's bytes of the wire log as "value/parity" pairs, e.g. {0x01,'m'}.
struct THostByte {
    uint8_t Value;
    char Parity;
    bool operator==(const THostByte& o) const { return Value == o.Value && Parity == o.Parity; }
};
std::vector<THostByte> HostBytes(TVirtualScale& scale);
std::string Describe(const std::vector<THostByte>& bytes);

struct TExchangeResult {
    bool Started = false;
    int Completions = 0;
    int Failures = 0;
    DWORD Ms = 0;  // from StartExchange to the handler
};

class TPortHarness {
public:
    TPortHarness();
    TScaleComPort Port;
    int Completions = 0;
    int Failures = 0;
    DWORD HandlerTick = 0;

    void Open(int com);
    // An exchange with the scale's address whose handlers count into Completions / Failures.
    TScaleExchange Exchange(uint8_t command, uint8_t subCode, uint16_t goods, void* data);
    // Starts one exchange and pumps until its handler has run (or timeoutMs passes).
    TExchangeResult Run(uint8_t command, uint8_t subCode, uint16_t goods, void* data, DWORD timeoutMs = 5000);
    // Pumps until the handler count reaches count; answers whether it did.
    bool WaitHandlers(int count, DWORD timeoutMs);
};

// CPU time (user + kernel) of this process so far, in ms.
double ProcessCpuMs();
