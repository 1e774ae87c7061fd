/*
 * Turns the words of a fault into a TFault and back into text, and decides which armed faults
 * strike an exchange. ParseFault reads one word list in two stages: ParseTrigger takes the words
 * that say when the fault hits and returns how many it used, and ParseAction carries on from that
 * position. Add then fixes the exchange a one-shot fault waits for, and OnExchangeStart advances
 * the shared exchange counter and collects the hits. One-shot faults are matched against that
 * counter, so it has to advance exactly once per exchange.
 */
#include "FaultPlan.h"

#include <cstdlib>

namespace NVirtualScale {

namespace {

struct TStepName {
    TStep Step;
    const char* Name;
};

// Both directions of the lookup read this table, so a step added to TStep needs a row here.
// Without one StepName answers "?" and ParseStep cannot find it.
const TStepName StepNames[] = {
    {TStep::AddressAck, "addr-ack"},
    {TStep::CommandAck, "cmd-ack"},
    {TStep::HeaderAck, "header-ack"},
    {TStep::Data, "data"},
    {TStep::End, "end"},
};

// Takes plain decimal digits up to 4294967295 and leaves `out` alone on failure. The digits are
// checked first because strtoull would also accept a sign or leading spaces. Ten digits cannot
// overflow its 64-bit result, so 9999999999 is read correctly and then refused by the range test.
bool ParseUnsigned(const std::string& text, std::uint32_t& out) {
    if (text.empty() || text.size() > 10) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    if (value > 0xFFFFFFFFULL) return false;
    out = static_cast<std::uint32_t>(value);
    return true;
}

bool ParseProbability(const std::string& text, double& out) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // An empty text needs its own test, because there `*end` is already the terminator. Writing
    // the range as a negated condition also refuses NaN, which fails such comparisons.
    if (text.empty() || *end != '\0' || !(value >= 0.0 && value <= 1.0)) return false;
    out = value;
    return true;
}

}  // namespace

const char* StepName(TStep step) {
    for (const TStepName& entry : StepNames) {
        if (entry.Step == step) return entry.Name;
    }
    return "?";
}

std::optional<TStep> ParseStep(const std::string& name) {
    for (const TStepName& entry : StepNames) {
        if (name == entry.Name) return entry.Step;
    }
    return std::nullopt;
}

namespace {

// The words of a fault, read one after another; the first problem in `Error`.
struct TFaultWords {
    const std::vector<std::string>& Words;
    std::string& Error;
    // A word past the end reads as empty, which the number parsers and ParseStep refuse, so
    // callers need no bounds checks of their own.
    std::string Word(std::size_t i) const { return i < Words.size() ? Words[i] : std::string(); }

    bool Step(std::size_t i, TFault& fault) {
        const auto step = ParseStep(Word(i));
        if (!step) {
            Error = "unknown step '" + Word(i) + "'";
            return false;
        }
        fault.Step = *step;
        return true;
    }
    bool Value(std::size_t i, std::uint32_t& out, const char* what) {
        if (!ParseUnsigned(Word(i), out)) {
            Error = std::string("missing ") + what;
            return false;
        }
        return true;
    }
    // The problem; 0, the count of words taken when there is one.
    std::size_t Fail(const char* error) {
        Error = error;
        return 0;
    }
};

// "next N" or "every P SEED"; the words it took, 0 on a problem.
std::size_t ParseTrigger(TFaultWords& w, TFault& fault) {
    if (w.Word(0) == "next") {
        // Zero is refused because OnExchangeStart raises the counter before comparing: a target
        // equal to the present count would never be met.
        if (!ParseUnsigned(w.Word(1), fault.NextN) || fault.NextN == 0) return w.Fail("next needs a count >= 1");
        return 2;
    }
    if (w.Word(0) == "every") {
        fault.Random = true;
        if (!ParseProbability(w.Word(1), fault.Probability) || !ParseUnsigned(w.Word(2), fault.Seed))
            return w.Fail("every needs a probability 0..1 and a seed");
        return 3;
    }
    return w.Fail("trigger must be 'next N' or 'every P SEED'");
}

// The action and its arguments from word `at` on; the words it took, 0 on a problem.
std::size_t ParseAction(TFaultWords& w, std::size_t at, TFault& fault) {
    const std::string action = w.Word(at);
    if (action == "silence") {
        fault.Action = TFaultAction::Silence;
        return w.Step(at + 1, fault) ? 2 : 0;
    }
    if (action == "wrong") {
        fault.Action = TFaultAction::Wrong;
        if (!w.Step(at + 1, fault) || !w.Value(at + 2, fault.Value, "byte value")) return 0;
        // The data step has no handshake byte to replace, and the value must fit the single byte
        // sent, so 256 is refused. The test reads Step and Value, so it must come after both are
        // parsed.
        if (fault.Step == TStep::Data || fault.Value > 0xFF)
            return w.Fail("wrong takes an acknowledgement or end step and a byte 0..255");
        return 3;
    }
    if (action == "cut") {
        fault.Action = TFaultAction::Cut;
        // No step word is read here: a byte count only makes sense within the record, so the step
        // is fixed. "pause" does the same.
        fault.Step = TStep::Data;
        return w.Value(at + 1, fault.Value, "byte count") ? 2 : 0;
    }
    if (action == "burst") {
        fault.Action = TFaultAction::Burst;
        return w.Step(at + 1, fault) ? 2 : 0;
    }
    if (action == "delay") {
        fault.Action = TFaultAction::Delay;
        return w.Step(at + 1, fault) && w.Value(at + 2, fault.Value, "delay in ms") ? 3 : 0;
    }
    if (action == "unplug") {
        fault.Action = TFaultAction::Unplug;
        return w.Step(at + 1, fault) && w.Value(at + 2, fault.ReplugMs, "replug delay in ms") ? 3 : 0;
    }
    if (action == "double") {
        fault.Action = TFaultAction::Double;
        if (!w.Step(at + 1, fault)) return 0;
        if (fault.Step == TStep::Data) return w.Fail("double takes an acknowledgement or end step");
        return 2;
    }
    if (action == "pause") {
        fault.Action = TFaultAction::Pause;
        fault.Step = TStep::Data;
        return w.Value(at + 1, fault.Value, "byte count") && w.Value(at + 2, fault.PauseMs, "pause in ms") ? 3 : 0;
    }
    w.Error = "unknown fault action '" + action + "'";
    return 0;
}

}  // namespace

std::optional<TFault> ParseFault(const std::vector<std::string>& words, std::string& error) {
    TFault fault;
    TFaultWords w{words, error};
    const std::size_t at = ParseTrigger(w, fault);
    if (at == 0) return std::nullopt;
    const std::size_t used = ParseAction(w, at, fault);
    if (used == 0) return std::nullopt;
    // For {"next","2","silence","cmd-ack"} `at` is 2 and `used` is 2, matching the four words; a
    // fifth word would be refused.
    if (at + used != words.size()) {
        error = "unexpected words after the fault";
        return std::nullopt;
    }
    return fault;
}

std::string DescribeFault(const TFault& fault) {
    // std::to_string prints a double with six decimals, so a probability of 0.25 appears as
    // "0.250000", which ParseProbability reads back.
    std::string text = fault.Random ? "every " + std::to_string(fault.Probability) + " " + std::to_string(fault.Seed)
                                    : "next " + std::to_string(fault.NextN);
    const std::string step = StepName(fault.Step);
    switch (fault.Action) {
    case TFaultAction::Silence: return text + " silence " + step;
    case TFaultAction::Wrong: return text + " wrong " + step + " " + std::to_string(fault.Value);
    case TFaultAction::Cut: return text + " cut " + std::to_string(fault.Value);
    case TFaultAction::Burst: return text + " burst " + step;
    case TFaultAction::Delay: return text + " delay " + step + " " + std::to_string(fault.Value);
    case TFaultAction::Unplug: return text + " unplug " + step + " " + std::to_string(fault.ReplugMs);
    case TFaultAction::Double: return text + " double " + step;
    case TFaultAction::Pause: return text + " pause " + std::to_string(fault.Value) + " " + std::to_string(fault.PauseMs);
    }
    return text;  // unreachable: every action returns above
}

int TFaultPlan::Add(const TFault& fault) {
    // After 5 exchanges, "next 1" gets target 6, the very next one. A random fault gets a target
    // too, but OnExchangeStart tests Random first and ignores it.
    TArmed armed{NextId++, fault, ExchangeCount + fault.NextN, std::mt19937(fault.Seed)};
    Armed.push_back(armed);
    return armed.Id;
}

// The exchange counter and NextId keep running, so ids of cleared faults are not handed out again.
void TFaultPlan::Clear() { Armed.clear(); }

std::vector<TFault> TFaultPlan::OnExchangeStart() {
    ++ExchangeCount;
    std::vector<TFault> hits;
    for (auto it = Armed.begin(); it != Armed.end();) {
        if (it->Fault.Random) {
            // mt19937 output is fixed by the standard, so a seed replays the same pattern everywhere.
            const double roll = static_cast<double>(it->Generator()) / 4294967296.0;
            // The roll lies in [0, 1), so probability 1 hits each time and 0 never does. The fault
            // draws one number per exchange from its own generator, hit or not, so other armed
            // faults cannot shift its pattern.
            if (roll < it->Fault.Probability) hits.push_back(it->Fault);
            ++it;
        } else if (it->TargetExchange == ExchangeCount) {
            hits.push_back(it->Fault);
            // erase returns the element after the removed one, so this branch must not advance the
            // iterator as well.
            it = Armed.erase(it);
        } else {
            ++it;
        }
    }
    return hits;
}

std::vector<std::string> TFaultPlan::Describe() const {
    std::vector<std::string> lines;
    for (const TArmed& armed : Armed)
        lines.push_back(std::to_string(armed.Id) + " " + DescribeFault(armed.Fault));
    return lines;
}

}  // namespace NVirtualScale
