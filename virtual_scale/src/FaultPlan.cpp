#include "FaultPlan.h"

#include <cstdlib>

namespace NVirtualScale {

namespace {

struct TStepName {
    TStep Step;
    const char* Name;
};

const TStepName StepNames[] = {
    {TStep::AddressAck, "addr-ack"},
    {TStep::CommandAck, "cmd-ack"},
    {TStep::HeaderAck, "header-ack"},
    {TStep::Data, "data"},
    {TStep::End, "end"},
};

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

std::optional<TFault> ParseFault(const std::vector<std::string>& words, std::string& error) {
    TFault fault;
    std::size_t at = 0;
    auto word = [&](std::size_t i) -> std::string { return i < words.size() ? words[i] : std::string(); };

    if (word(at) == "next") {
        if (!ParseUnsigned(word(at + 1), fault.NextN) || fault.NextN == 0) {
            error = "next needs a count >= 1";
            return std::nullopt;
        }
        at += 2;
    } else if (word(at) == "every") {
        fault.Random = true;
        if (!ParseProbability(word(at + 1), fault.Probability) || !ParseUnsigned(word(at + 2), fault.Seed)) {
            error = "every needs a probability 0..1 and a seed";
            return std::nullopt;
        }
        at += 3;
    } else {
        error = "trigger must be 'next N' or 'every P SEED'";
        return std::nullopt;
    }

    const std::string action = word(at);
    auto needStep = [&](std::size_t i) -> bool {
        const auto step = ParseStep(word(i));
        if (!step) {
            error = "unknown step '" + word(i) + "'";
            return false;
        }
        fault.Step = *step;
        return true;
    };
    auto needValue = [&](std::size_t i, std::uint32_t& out, const char* what) -> bool {
        if (!ParseUnsigned(word(i), out)) {
            error = std::string("missing ") + what;
            return false;
        }
        return true;
    };

    std::size_t used = 0;
    if (action == "silence") {
        fault.Action = TFaultAction::Silence;
        if (!needStep(at + 1)) return std::nullopt;
        used = 2;
    } else if (action == "wrong") {
        fault.Action = TFaultAction::Wrong;
        if (!needStep(at + 1) || !needValue(at + 2, fault.Value, "byte value")) return std::nullopt;
        if (fault.Step == TStep::Data || fault.Value > 0xFF) {
            error = "wrong takes an acknowledgement or end step and a byte 0..255";
            return std::nullopt;
        }
        used = 3;
    } else if (action == "cut") {
        fault.Action = TFaultAction::Cut;
        fault.Step = TStep::Data;
        if (!needValue(at + 1, fault.Value, "byte count")) return std::nullopt;
        used = 2;
    } else if (action == "burst") {
        fault.Action = TFaultAction::Burst;
        if (!needStep(at + 1)) return std::nullopt;
        used = 2;
    } else if (action == "delay") {
        fault.Action = TFaultAction::Delay;
        if (!needStep(at + 1) || !needValue(at + 2, fault.Value, "delay in ms")) return std::nullopt;
        used = 3;
    } else if (action == "unplug") {
        fault.Action = TFaultAction::Unplug;
        if (!needStep(at + 1) || !needValue(at + 2, fault.ReplugMs, "replug delay in ms")) return std::nullopt;
        used = 3;
    } else if (action == "double") {
        fault.Action = TFaultAction::Double;
        if (!needStep(at + 1)) return std::nullopt;
        if (fault.Step == TStep::Data) {
            error = "double takes an acknowledgement or end step";
            return std::nullopt;
        }
        used = 2;
    } else if (action == "pause") {
        fault.Action = TFaultAction::Pause;
        fault.Step = TStep::Data;
        if (!needValue(at + 1, fault.Value, "byte count") || !needValue(at + 2, fault.PauseMs, "pause in ms"))
            return std::nullopt;
        used = 3;
    } else {
        error = "unknown fault action '" + action + "'";
        return std::nullopt;
    }
    if (at + used != words.size()) {
        error = "unexpected words after the fault";
        return std::nullopt;
    }
    return fault;
}

std::string DescribeFault(const TFault& fault) {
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
    TArmed armed{NextId++, fault, ExchangeCount + fault.NextN, std::mt19937(fault.Seed)};
    Armed.push_back(armed);
    return armed.Id;
}

void TFaultPlan::Clear() { Armed.clear(); }

std::vector<TFault> TFaultPlan::OnExchangeStart() {
    ++ExchangeCount;
    std::vector<TFault> hits;
    for (auto it = Armed.begin(); it != Armed.end();) {
        if (it->Fault.Random) {
            // mt19937 output is fixed by the standard, so a seed replays the same pattern everywhere.
            const double roll = static_cast<double>(it->Generator()) / 4294967296.0;
            if (roll < it->Fault.Probability) hits.push_back(it->Fault);
            ++it;
        } else if (it->TargetExchange == ExchangeCount) {
            hits.push_back(it->Fault);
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
