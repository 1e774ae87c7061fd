// A port driven the way the operation layer drives it, and virtual scales on Wine COM ports.
// Scales are launched once per COM number and kept for the test run.
#pragma once
#include <windows.h>
#include <cstdint>
#include <functional>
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

struct TRunResult {
    bool Started = false;
    int Completions = 0;
    int Failures = 0;
    DWORD Ms = 0;  // from StartExchange to the end
};

// The port's sink, as the operation layer is: each end counts into Completions / Failures, and
// a read's bytes go into the buffer its exchange was made with (a record cut short included).
class TPortHarness : public IExchangeSink {
public:
    TPortHarness();
    TScaleComPort Port;
    int Completions = 0;
    int Failures = 0;
    DWORD HandlerTick = 0;
    TExchangeResult Last;  // the last end
    // Runs after each end has been counted (and its bytes put into the buffer).
    std::function<void(const TExchangeResult&)> OnEnd;

    void Open(int com);
    // An exchange with the scale's address on data (a write sends a copy of it; null: none).
    TScaleExchange Exchange(uint8_t command, uint8_t subCode, uint16_t goods, void* data);
    bool Start(uint8_t command, uint8_t subCode, uint16_t goods, void* data) {
        return Port.StartExchange(Exchange(command, subCode, goods, data));
    }
    // Starts one exchange and pumps until its handler has run (or timeoutMs passes).
    TRunResult Run(uint8_t command, uint8_t subCode, uint16_t goods, void* data, DWORD timeoutMs = 5000);
    // Pumps until the handler count reaches count; answers whether it did.
    bool WaitHandlers(int count, DWORD timeoutMs);

    void ChainProgressed(TChainReport) override {}
    void ExchangeEnded(TExchangeResult result) override;

private:
    void* ReadInto = nullptr;  // the exchange under way's buffer, when it is a read
    uint32_t ReadSize = 0;
};

// CPU time (user + kernel) of this process so far, in ms.
double ProcessCpuMs();
