/*
 * Turns time stamps into median delays around the hop between exchanges and within weight reads.
 * Hops come either from trace events, followed by a small state machine, or from marks in groups
 * of three; both end in the same summary. The weight split groups events by exchange instead and
 * pairs them by index with the script's times.
 */
#include "HostHop.h"
#include <algorithm>

namespace NBench {

namespace {

// Sorts its own copy, so the caller's order stays. An even count gives the upper middle value: 1,
// 2, 3, 4 gives 3. Empty gives -1.
double Median(std::vector<std::int64_t> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    return double(values[values.size() / 2]);
}

THostHop Summed(const std::vector<std::int64_t>& purged, const std::vector<std::int64_t>& address) {
    THostHop hop;
    hop.Count = int(address.size());
    hop.PurgedUs = Median(purged);
    hop.AddressUs = Median(address);
    return hop;
}

}  // namespace

THostHop HostHopFromTrace(const std::vector<TBilancoTraceEvent>& events) {
    std::vector<std::int64_t> purged, address;
    // -1: not seen since the sequence last broke off.
    std::int64_t read = -1, ended = -1, begun = -1;
    for (const TBilancoTraceEvent& event : events) {
        const std::int64_t at = std::int64_t(event.TimeUs);
        switch (event.Kind) {
        case btReceived:
            read = at;
            ended = begun = -1;
            break;
        case btExchangeEnds:
            // Each stage counts only if the one before it was seen, so a broken sequence yields no
            // sample.
            ended = read >= 0 ? at : -1;
            break;
        case btExchangeBegins:
            begun = ended >= 0 ? at : -1;
            break;
        case btSent:
            // Received at 100, ended at 130, begun at 180 and sent with mark parity at 200 gives
            // purged 80 and address 100.
            if (begun >= 0 && event.Parity == bpMark) {
                purged.push_back(begun - read);
                address.push_back(at - read);
            }
            read = ended = begun = -1;
            break;
        default:  // lost events break the sequence too
            read = ended = begun = -1;
        }
    }
    return Summed(purged, address);
}

TWeightSplit WeightSplitFromTrace(const std::vector<TBilancoTraceEvent>& events, std::int64_t traceOriginUs,
                                  const std::vector<std::int64_t>& callUs, const std::vector<std::int64_t>& eventUs) {
    struct TExchange {
        std::int64_t Begun = -1, Address = -1, Read = -1, Ended = -1;
    };
    std::vector<TExchange> exchanges;
    for (const TBilancoTraceEvent& event : events) {
        const std::int64_t at = traceOriginUs + std::int64_t(event.TimeUs);
        // One lost event voids the whole split, since pairing by index could then be shifted.
        if (event.Kind == btLost) return {};
        if (event.Kind == btExchangeBegins) {
            exchanges.push_back({at, -1, -1, -1});
            continue;
        }
        if (exchanges.empty()) continue;
        TExchange& e = exchanges.back();
        // The first mark-parity send is kept, but the last byte received, which an exchange's end
        // is measured from.
        if (event.Kind == btSent && event.Parity == bpMark && e.Address < 0) e.Address = at;
        if (event.Kind == btReceived) e.Read = at;
        if (event.Kind == btExchangeEnds) e.Ended = at;
    }
    if (exchanges.size() != callUs.size() || eventUs.size() != callUs.size()) return {};
    std::vector<std::int64_t> begun, address, ended, event, next;
    for (std::size_t i = 0; i < exchanges.size(); ++i) {
        const TExchange& e = exchanges[i];
        if (e.Address < 0 || e.Read < 0 || e.Ended < 0) return {};
        begun.push_back(e.Begun - callUs[i]);
        address.push_back(e.Address - callUs[i]);
        ended.push_back(e.Ended - e.Read);
        event.push_back(eventUs[i] - e.Read);
        // The last read has no next call, so a single read leaves this median at -1.
        if (i + 1 < callUs.size()) next.push_back(callUs[i + 1] - eventUs[i]);
    }
    TWeightSplit split;
    split.Count = int(exchanges.size());
    split.CallToBegunUs = Median(begun);
    split.CallToAddressUs = Median(address);
    split.ReadToEndedUs = Median(ended);
    split.ReadToEventUs = Median(event);
    split.EventToCallUs = Median(next);
    return split;
}

THostHop HostHopFromMarks(const std::vector<std::int64_t>& marks) {
    std::vector<std::int64_t> purged, address;
    // Starts at the second exchange and drops an incomplete last group: 7 marks give one hop, from
    // marks 3 to 5.
    for (std::size_t i = 3; i + 2 < marks.size(); i += 3) {
        purged.push_back(marks[i + 1] - marks[i]);
        address.push_back(marks[i + 2] - marks[i]);
    }
    return Summed(purged, address);
}

}  // namespace NBench
