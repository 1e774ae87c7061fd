// Reading the virtual scale's wire log (its own clock, microseconds): where each exchange began
// and ended, the gaps between exchanges, and the pairing of the scale's clock with the host's.
#pragma once
#include <cstdint>
#include <vector>
#include "VirtualScaleClient.h"

namespace NBench {

using TWire = std::vector<NVirtualScaleClient::TWireEvent>;

struct TExchangeTimes {
    std::int64_t AddressUs = 0;       // the host's address byte (mark parity) arrived
    std::int64_t FirstAnswerUs = -1;  // the scale's first byte after it (the address ack); -1: none
    std::int64_t EndUs = -1;          // the scale's last byte before the next address; -1: none
};

// One entry per address byte in the log, in order.
std::vector<TExchangeTimes> SplitExchanges(const TWire& wire);

// Gaps from the end byte of one exchange to the address byte of the next, microseconds.
std::vector<std::int64_t> HopsBetweenExchanges(const std::vector<TExchangeTimes>& exchanges);

// The component's own time on the line, from the wire log: every turnaround inside an exchange
// (the scale's byte to the host's next byte) and every hop (an end byte to the next address
// byte), against the line time of the bytes of the same stretch of log (from its first address
// byte to its last scale byte), so a log that dropped the start of a long run still gives the
// share over what it kept.
struct TOwnTime {
    double TurnaroundUs = 0;
    double HopUs = 0;
    double LineUs = 0;
    double Share() const { return LineUs > 0 ? (TurnaroundUs + HopUs) / LineUs : 0; }
};
TOwnTime OwnTimeOnTheLine(const TWire& wire);

// The same own time split by the step of the exchange it falls in, as microseconds per exchange:
// the host's answer to the address ack (the command byte), to the command ack (the goods header),
// to the header ack (a send's record), and the hop from the end byte to the next address byte.
enum TStep { stepCommand, stepHeader, stepRecord, stepHop, StepCount };
const char* StepName(int step);
struct TStepSplit {
    double Us[StepCount] = {};  // per exchange
    std::size_t Exchanges = 0;  // address bytes in the stretch analysed
};
TStepSplit OwnTimeBySteps(const TWire& wire);

// From the first address byte to the scale's last byte, microseconds (0: no exchange).
std::int64_t WireSpanUs(const TWire& wire);

// The scale's clock minus the host's, from round trips the host timed itself: for round trip i
// the host wrote an address byte not before HostSentUs[i] and read its ack at HostAckUs[i]. The
// narrowest round trip bounds the offset best; ErrorUs is half its width.
struct TClockOffset {
    bool Valid = false;
    double OffsetUs = 0;  // scale time = host time + OffsetUs
    double ErrorUs = 0;
    double HostAtUs = 0;  // host time of the round trip used
};
TClockOffset OffsetFromRoundTrips(const std::vector<TExchangeTimes>& exchanges,
                                  const std::vector<std::int64_t>& hostSentUs,
                                  const std::vector<std::int64_t>& hostAckUs);

// The offset at host time t, drawn linearly between two measurements (taken before and after a
// run), so a slow drift between the two clocks does not bias long runs.
double OffsetAt(const TClockOffset& before, const TClockOffset& after, double hostUs);

}  // namespace NBench
