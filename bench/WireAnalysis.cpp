/*
 * Turns the scale's byte log, taken to be in time order, into durations and a clock offset. A host
 * byte with mark parity opens an exchange. The split exchanges feed the hop gaps and the clock
 * pairing, while own time, steps and span walk the log directly. A gap counts as the host's own
 * only where its byte directly follows a scale byte.
 */
#include "WireAnalysis.h"
#include <algorithm>
#include "LineRate.h"

namespace NBench {

std::vector<TExchangeTimes> SplitExchanges(const TWire& wire) {
    std::vector<TExchangeTimes> exchanges;
    for (const auto& event : wire) {
        if (event.FromHost && event.Parity == 'm') {
            exchanges.push_back({event.TimeUs, -1, -1});
            continue;
        }
        // Scale bytes logged before the first address byte belong to no exchange and are dropped.
        if (event.FromHost || exchanges.empty()) continue;
        TExchangeTimes& current = exchanges.back();
        if (current.FirstAnswerUs < 0) current.FirstAnswerUs = event.TimeUs;
        // Moves on with every scale byte, so the last one before the next address byte stands.
        current.EndUs = event.TimeUs;
    }
    return exchanges;
}

std::vector<std::int64_t> HopsBetweenExchanges(const std::vector<TExchangeTimes>& exchanges) {
    std::vector<std::int64_t> hops;
    for (std::size_t i = 1; i < exchanges.size(); ++i) {
        // An unanswered exchange has no end to measure from, so the gap after it is left out.
        if (exchanges[i - 1].EndUs >= 0) hops.push_back(exchanges[i].AddressUs - exchanges[i - 1].EndUs);
    }
    return hops;
}

TOwnTime OwnTimeOnTheLine(const TWire& wire) {
    TOwnTime own;
    std::size_t first = 0;
    while (first < wire.size() && !(wire[first].FromHost && wire[first].Parity == 'm'))
        ++first;
    std::size_t last = wire.size();
    // Host bytes after the last scale byte are cut off, so an unanswered tail adds no line time.
    while (last > first && wire[last - 1].FromHost)
        --last;
    if (last <= first) return own;
    for (std::size_t i = first + 1; i < last; ++i) {
        const auto& byte = wire[i];
        const auto& before = wire[i - 1];
        // Later bytes of one host burst follow a host byte and add nothing.
        if (!byte.FromHost || before.FromHost) continue;
        const double gap = double(byte.TimeUs - before.TimeUs);
        if (byte.Parity == 'm')
            own.HopUs += gap;
        else
            own.TurnaroundUs += gap;
    }
    own.LineUs = double(last - first) * ByteSeconds * 1e6;
    return own;
}

const char* StepName(int step) {
    switch (step) {
    case stepCommand: return "address ack -> command";
    case stepHeader: return "command ack -> goods header";
    case stepRecord: return "header ack -> record (send)";
    case stepHop: return "end byte -> next address (hop)";
    }
    return "?";
}

TStepSplit OwnTimeBySteps(const TWire& wire) {
    TStepSplit split;
    double sums[StepCount] = {};
    int answered = 0;  // the host's answers to scale bytes since the exchange's address byte
    bool started = false;
    for (std::size_t i = 0; i < wire.size(); ++i) {
        const auto& byte = wire[i];
        if (!byte.FromHost) continue;
        const bool answers = i > 0 && !wire[i - 1].FromHost;
        if (byte.Parity == 'm') {
            if (started && answers) sums[stepHop] += double(byte.TimeUs - wire[i - 1].TimeUs);
            started = true;
            answered = 0;
            ++split.Exchanges;
            continue;
        }
        if (!started || !answers) continue;
        // Answers 0, 1 and 2 are the command, header and record steps; later ones also count as
        // the record, never as the hop.
        const int step = answered < stepHop ? answered : stepRecord;
        sums[step] += double(byte.TimeUs - wire[i - 1].TimeUs);
        ++answered;
    }
    // Divides by all exchanges, not by those that reached the step: three hops of 400 us over four
    // exchanges give 300.
    if (split.Exchanges > 0)
        for (int s = 0; s < StepCount; ++s)
            split.Us[s] = sums[s] / double(split.Exchanges);
    return split;
}

std::int64_t WireSpanUs(const TWire& wire) {
    std::int64_t first = -1, last = -1;
    for (const auto& byte : wire) {
        if (byte.FromHost && byte.Parity == 'm' && first < 0) first = byte.TimeUs;
        if (!byte.FromHost && first >= 0) last = byte.TimeUs;
    }
    return first >= 0 && last > first ? last - first : 0;
}

TClockOffset OffsetFromRoundTrips(const std::vector<TExchangeTimes>& exchanges,
                                  const std::vector<std::int64_t>& hostSentUs,
                                  const std::vector<std::int64_t>& hostAckUs) {
    TClockOffset best;
    // Entries are paired by index, so item i of each list must be the same round trip.
    const std::size_t n = std::min({exchanges.size(), hostSentUs.size(), hostAckUs.size()});
    for (std::size_t i = 0; i < n; ++i) {
        if (exchanges[i].FirstAnswerUs < 0) continue;
        // The byte reached the scale after it was written, and the ack was read after it was sent.
        const double high = double(exchanges[i].AddressUs - hostSentUs[i]);
        // Sent at 100, acked at 500, scale times 1250 and 1450: high 1150, low 950, so the offset
        // is 1050 with error 100.
        const double low = double(exchanges[i].FirstAnswerUs - hostAckUs[i]);
        if (high < low) continue;  // cannot be: a log that does not belong to these round trips
        const double error = (high - low) / 2;
        if (!best.Valid || error < best.ErrorUs) {
            best.Valid = true;
            best.OffsetUs = (high + low) / 2;
            best.ErrorUs = error;
            best.HostAtUs = double(hostSentUs[i]);
        }
    }
    return best;
}

double OffsetAt(const TClockOffset& before, const TClockOffset& after, double hostUs) {
    // With no later second point there is no line to draw; this also keeps the divisor below
    // positive.
    if (!after.Valid || after.HostAtUs <= before.HostAtUs) return before.OffsetUs;
    if (!before.Valid) return after.OffsetUs;
    // Offsets 1000 at host time 0 and 1040 at 200 give 1010 at 50; times outside the two points
    // extrapolate.
    const double share = (hostUs - before.HostAtUs) / (after.HostAtUs - before.HostAtUs);
    return before.OffsetUs + share * (after.OffsetUs - before.OffsetUs);
}

}  // namespace NBench
