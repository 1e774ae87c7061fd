// Counters and logs the control interface reports: exchange statistics, the exchange log,
// the optional wire log and host turnaround samples.
// Threading: not synchronised; owned and used by the scale's event loop thread.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ScaleEngine.h"

namespace NVirtualScale {

struct TWireEvent {
    bool FromHost;
    std::uint8_t Byte;
    char Parity;  // 'm', 's', 'o' (other) for host bytes; '-' for scale bytes
    std::int64_t TimeUs;
};

struct TTurnaroundSummary {
    std::size_t Count = 0;
    std::int64_t MedianUs = 0, P99Us = 0, MaxUs = 0;
};

// Nearest-rank percentiles of `samples` (0 for an empty set).
TTurnaroundSummary Summarise(std::vector<std::int64_t> samples);

class TRecorder {
public:
    static constexpr std::size_t WireLogLimit = 200000;
    static constexpr std::size_t ExchangeLogLimit = 100000;
    static constexpr std::size_t TurnaroundLimit = 1000000;

    void Reset();  // everything below, and the wire log back off

    // Statistics.
    void OnParityViolation() { ++ParityViolations; }
    void OnStray() { ++StrayBytes; }
    void OnForeignAddress() { ++ForeignAddresses; }
    void OnCommand(std::uint8_t command) { ++CommandCounts[command]; }
    void OnOutcome(const TOutcome& outcome);
    void ResetStats();
    std::string StatsText() const;  // "completed=N aborted=N ..."

    // Exchange log (cmd, sub-record, goods number, result) in order: the whole line's, or only
    // the exchanges addressed to one scale number.
    std::string ExchangeLogText(std::optional<int> scale = std::nullopt) const;  // "N entry entry ..."
    void ClearExchangeLog() { Exchanges.clear(); }

    // Wire log: recorded only while enabled; the oldest events drop past the limit.
    void EnableWireLog(bool on) { WireOn = on; }
    bool WireLogEnabled() const { return WireOn; }
    void OnWire(const TWireEvent& event);
    std::string WireLogText() const;  // "N event event ..."
    void ClearWireLog() { Wire.clear(); }

    // Host turnaround, microseconds.
    void OnTurnaround(std::int64_t us);
    TTurnaroundSummary Turnaround() const { return Summarise(TurnaroundUs); }
    void ResetTurnaround() { TurnaroundUs.clear(); }

    std::uint64_t Completed = 0;
    std::uint64_t Aborted = 0;
    std::uint64_t ParityViolations = 0;
    std::uint64_t StrayBytes = 0;
    std::uint64_t ForeignAddresses = 0;

private:
    std::map<int, std::uint64_t> CommandCounts;
    std::deque<TOutcome> Exchanges;
    std::deque<TWireEvent> Wire;
    bool WireOn = false;
    std::vector<std::int64_t> TurnaroundUs;
};

}  // namespace NVirtualScale
