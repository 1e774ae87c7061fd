#include "TransferReport.h"
#include "CommandTable.h"
#include "Diagnosis.h"
#include "Texts.h"

namespace {

constexpr size_t MaxRanges = 8;

std::vector<unsigned> Slice(const std::vector<unsigned>& numbers, size_t from, size_t to) {
    if (from >= to || from >= numbers.size()) return {};
    return std::vector<unsigned>(numbers.begin() + long(from),
                                 numbers.begin() + long(to < numbers.size() ? to : numbers.size()));
}

}  // namespace

std::string NumberList(const std::vector<unsigned>& numbers) {
    std::string text;
    size_t ranges = 0, i = 0;
    while (i < numbers.size()) {
        size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1)
            ++j;
        if (ranges == MaxRanges) return Say(TText::AndMore, {text, std::to_string(numbers.size() - i)});
        text += (text.empty() ? "" : ", ") + std::to_string(numbers[i]);
        if (j > i) text += (j == i + 1 ? ", " : "..") + std::to_string(numbers[j]);
        ++ranges;
        i = j + 1;
    }
    return text;
}

// A scale that fell silent before the record (at its address, the command or the goods header)
// holds nothing of the entry, and neither does one whose port was closed between two exchanges:
// the record's exchange is then the last one that ended, complete, and the stopped one never began.
bool MayHoldPart(const TBilancoFailure& stop) {
    if (stop.EntryParts != 0) return true;
    const TBilancoExchangeEnd& exchange = stop.Exchange;
    if (exchange.Cause == bcComplete) return false;
    return exchange.Step >= bsData || exchange.Cause == bcWriteFailed || exchange.Cause == bcDeviceVanished;
}

std::string SendStoppedReport(const TBilancoFailure& failure, const std::vector<unsigned>& numbers, size_t firstSent,
                              const std::string& resume) {
    const size_t stopped = firstSent + failure.EntryIndex;  // index in the file
    const std::string entry = std::to_string(stopped + 1);
    const std::string goods = std::to_string(failure.GoodsNumber);
    std::string text = Say(TText::SendStopped, {entry, std::to_string(numbers.size()), goods});

    const std::vector<unsigned> whole = Slice(numbers, firstSent, stopped);
    text += "\n" + (whole.empty() ? Say(TText::SendNoneWhole)
                                  : Say(TText::SendWhole, {Entries(unsigned(whole.size())), NumberList(whole)}));

    // The stopped entry: the parts that ended, and the one the scale did not confirm; one the
    // scale holds nothing of is not sent.
    const bool cut = MayHoldPart(failure);
    const bool mainDone = (failure.EntryParts & partMain) != 0;
    const bool atLine = failure.SubCode >= subInfoLine && failure.SubCode <= subInfoLineLast;
    std::string done;
    if (atLine && mainDone) done = PartText(subGoodsData);
    if (atLine && failure.SubCode > subInfoLine)
        done += (done.empty() ? "" : ", ") + PartText(subInfoLine) +
                (failure.SubCode > 2 ? ".." + std::to_string(failure.SubCode - 1) : "");
    if (cut && done.empty())
        text += "\n" + Say(TText::SendCutUnconfirmed, {entry, goods, PartText(failure.SubCode)});
    else if (cut)
        text += "\n" + Say(TText::SendCutLines, {entry, goods, done, PartText(failure.SubCode)});

    const std::vector<unsigned> rest = Slice(numbers, cut ? stopped + 1 : stopped, numbers.size());
    if (!rest.empty()) text += "\n" + Say(TText::SendNotSent, {Entries(unsigned(rest.size())), NumberList(rest)});
    text += "\n" + Say(whole.empty() && !cut ? TText::SendNothingReached : TText::SendMix, {resume});
    return text;
}

std::string SendInterruptedReport(size_t whole, const std::vector<unsigned>& numbers, size_t firstSent,
                                  const std::string& resume) {
    const size_t stopped = firstSent + whole;  // index in the file of the first row not sent
    std::string text = Say(TText::SendInterrupted, {std::to_string(stopped), std::to_string(numbers.size())});
    const std::vector<unsigned> sent = Slice(numbers, firstSent, stopped);
    text += "\n" + (sent.empty() ? Say(TText::SendNoneWhole)
                                 : Say(TText::SendWhole, {Entries(unsigned(sent.size())), NumberList(sent)}));
    const std::vector<unsigned> rest = Slice(numbers, stopped, numbers.size());
    if (!rest.empty()) text += "\n" + Say(TText::SendNotSent, {Entries(unsigned(rest.size())), NumberList(rest)});
    return text + "\n" + Say(TText::SendInterruptedResume, {resume});
}

std::string ReceiveStoppedReport(const TBilancoFailure& failure, unsigned count) {
    return Say(TText::ReceiveStopped,
               {std::to_string(failure.GoodsNumber), Entries(failure.EntriesDone), std::to_string(count)});
}
