/*
 * Events come in one at a time and are kept as counters, two logs and a list of samples, which are
 * turned into text only when asked for. An outcome feeds both the counters and the exchange log,
 * but the two are cleared separately: ResetStats leaves the logs alone. When full, the logs drop
 * their oldest entry, while the turnaround list stops growing.
 */
#include "Recorder.h"

#include <algorithm>
#include <utility>

#include "NearestRank.h"
#include "ProtocolTables.h"

namespace NVirtualScale {

namespace {

// TExchangeInfo marks a missing field with -1; the dash keeps the number of fields in a log entry
// the same.
std::string FieldText(int value) { return value < 0 ? "-" : std::to_string(value); }

const char HexDigits[] = "0123456789ABCDEF";

}  // namespace

TTurnaroundSummary Summarise(std::vector<std::int64_t> samples) {
    // The samples came in by value, so moving them away leaves the caller's own list as it was.
    const auto rank = NVirtualScaleClient::SummariseByNearestRank(std::move(samples));
    return {rank.Count, rank.Median, rank.P99, rank.Max};
}

void TRecorder::Reset() {
    ResetStats();
    Exchanges.clear();
    Wire.clear();
    WireOn = false;
    TurnaroundUs.clear();
}

void TRecorder::OnOutcome(const TOutcome& outcome) {
    if (outcome.Result == TResult::Ok) {
        ++Completed;
    } else {
        ++Aborted;
    }
    Exchanges.push_back(outcome);
    if (Exchanges.size() > ExchangeLogLimit) Exchanges.pop_front();
}

void TRecorder::ResetStats() {
    Completed = Aborted = ParityViolations = StrayBytes = ForeignAddresses = 0;
    CommandCounts.clear();
}

std::string TRecorder::StatsText() const {
    std::string text = "completed=" + std::to_string(Completed) + " aborted=" + std::to_string(Aborted) +
                       " parity=" + std::to_string(ParityViolations) + " stray=" + std::to_string(StrayBytes) +
                       " foreign=" + std::to_string(ForeignAddresses);
    std::uint64_t unknown = 0;
    // Walks all byte values, not the map, so a known command that never came still shows as 0 and
    // the keys keep their order.
    for (int command = 0; command < 256; ++command) {
        const auto it = CommandCounts.find(command);
        const std::uint64_t count = it == CommandCounts.end() ? 0 : it->second;
        if (IsKnownCommand(static_cast<std::uint8_t>(command))) {
            text += " cmd" + std::to_string(command) + "=" + std::to_string(count);
        } else {
            unknown += count;
        }
    }
    return text + " cmd-unknown=" + std::to_string(unknown);
}

std::string TRecorder::ExchangeLogText(std::optional<int> scale) const {
    std::size_t count = 0;
    std::string entries;
    for (const TOutcome& entry : Exchanges) {
        // Skipped before counting, so the leading number matches the entries listed.
        if (scale && entry.Info.Scale != *scale) continue;
        ++count;
        entries += " " + FieldText(entry.Info.Command) + "," + FieldText(entry.Info.Sub) + "," +
                   FieldText(entry.Info.Goods) + "," + ResultName(entry.Result);
    }
    return std::to_string(count) + entries;
}

void TRecorder::OnWire(const TWireEvent& event) {
    if (!WireOn) return;
    Wire.push_back(event);
    if (Wire.size() > WireLogLimit) Wire.pop_front();
}

std::string TRecorder::WireLogText() const {
    std::string text = std::to_string(Wire.size());
    text.reserve(Wire.size() * 16);
    for (const TWireEvent& event : Wire) {
        text += event.FromHost ? " h," : " s,";
        // High half first: 0x3F gives "3", then "F".
        text.push_back(HexDigits[event.Byte >> 4]);
        text.push_back(HexDigits[event.Byte & 0x0F]);
        text.push_back(',');
        text.push_back(event.Parity);
        text += "," + std::to_string(event.TimeUs);
    }
    return text;
}

void TRecorder::OnTurnaround(std::int64_t us) {
    // Past the limit new samples are dropped, so the summary then describes the earliest ones.
    if (TurnaroundUs.size() < TurnaroundLimit) TurnaroundUs.push_back(us);
}

}  // namespace NVirtualScale
