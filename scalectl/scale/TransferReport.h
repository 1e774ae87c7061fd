// Where a goods transfer stopped, in words: for a send, the entries that reached the scale
// whole, the one that was cut (when it may have reached the scale in part) and those not sent,
// and what the scale now holds.
#pragma once
#include <string>
#include <vector>
#include "BilancoDiagnostics.h"

// numbers: the goods numbers of the file's rows in file order; firstSent: the index of the row
// the send began with (--from); resume: the command line that resumes the send. Lines joined
// with "\n".
std::string SendStoppedReport(const TBilancoFailure& failure, const std::vector<unsigned>& numbers, size_t firstSent,
                              const std::string& resume);
// Whether the entry a send stopped at may be on the scale in part: some part of it had ended, or
// its record had gone out. The report and the several-scales summary both count by it.
bool MayHoldPart(const TBilancoFailure& stop);
// A send stopped by Ctrl-C between two entries: `whole` rows of this send (from firstSent on)
// reached the scale, the rest were not sent; nothing was cut.
std::string SendInterruptedReport(size_t whole, const std::vector<unsigned>& numbers, size_t firstSent,
                                  const std::string& resume);
std::string ReceiveStoppedReport(const TBilancoFailure& failure, unsigned count);
// "1..12", "1..5, 7, 9..12"; long lists end "... and 40 more".
std::string NumberList(const std::vector<unsigned>& numbers);
