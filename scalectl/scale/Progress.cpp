#include "Progress.h"
#include <cstdio>
#include "Texts.h"

namespace {

constexpr double ByteSeconds = 11.0 / 9600.0;
constexpr double TurnaroundSeconds = 0.004;

// Address and command with their acknowledgements, the goods header with its own, the record and
// the end byte.
double ExchangeSeconds(unsigned recordBytes) { return (2 + 2 + 4 + recordBytes + 1) * ByteSeconds + TurnaroundSeconds; }

double EntrySeconds(const TTransferPlan& plan) {
    return (plan.Main ? ExchangeSeconds(61) : 0) + plan.Lines * ExchangeSeconds(48) +
           (plan.Total ? ExchangeSeconds(3) : 0);
}

}  // namespace

double LineSeconds(const TTransferPlan& plan) { return plan.Entries * EntrySeconds(plan); }

std::string ProgressLine(const std::string& verb, const TTransferPlan& plan, double elapsedSeconds, unsigned tick) {
    static const char spinner[] = {'|', '/', '-', '\\'};
    const double perEntry = EntrySeconds(plan);
    unsigned done = perEntry > 0 ? static_cast<unsigned>(elapsedSeconds / perEntry) : 0;
    // Never claim the last entry before the scale has ended the transfer.
    if (plan.Entries > 0 && done >= plan.Entries) done = plan.Entries - 1;
    std::string elapsed = DecimalText(elapsedSeconds, 1);
    if (elapsed.size() < 7) elapsed.insert(0, 7 - elapsed.size(), ' ');  // the line does not jitter
    return Say(TText::ProgressLine,
               {verb, std::string(1, spinner[tick % 4]), std::to_string(done), std::to_string(plan.Entries), elapsed});
}
