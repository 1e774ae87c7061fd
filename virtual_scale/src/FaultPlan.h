// Faults armed by the control interface and handed to the engine one exchange at a time.
// Threading: not synchronised; owned and used by the scale's event loop thread.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace NVirtualScale {

// The points of an exchange where the scale sends something.
enum class TStep { AddressAck, CommandAck, HeaderAck, Data, End };

enum class TFaultAction {
    Silence,  // send nothing from this step on; the scale drops the exchange
    Wrong,    // send Value instead of the handshake byte; the scale drops the exchange
    Cut,      // send only the first Value bytes of the record; the scale drops the exchange
    Burst,    // this step and everything after it in one write(), no line pacing
    Delay,    // wait Value ms before this step
    Unplug,   // close the pty before this step; a new pty appears after ReplugMs
    Double,   // send the handshake byte of this step twice; the exchange goes on
    Pause,    // after the first Value bytes of the read record, wait PauseMs before the rest
};

struct TFault {
    TFaultAction Action = TFaultAction::Silence;
    TStep Step = TStep::AddressAck;
    std::uint32_t Value = 0;
    std::uint32_t ReplugMs = 0;
    std::uint32_t PauseMs = 0;
    // Trigger: the Nth exchange from arming (NextN >= 1), or every exchange with Probability.
    std::uint32_t NextN = 1;
    bool Random = false;
    double Probability = 0;
    std::uint32_t Seed = 0;
};

const char* StepName(TStep step);
std::optional<TStep> ParseStep(const std::string& name);

// Parses the words after "fault add", e.g. {"next","2","silence","cmd-ack"}.
// On failure returns nullopt and sets `error`.
std::optional<TFault> ParseFault(const std::vector<std::string>& words, std::string& error);

// The canonical text of a fault, in the same words ParseFault takes.
std::string DescribeFault(const TFault& fault);

class TFaultPlan {
public:
    // Arms a fault counted from now; returns its id (1, 2, ...).
    int Add(const TFault& fault);
    void Clear();

    // Called once per exchange addressed to this scale; returns the faults that hit it.
    // One-shot faults are used up; random ones stay armed.
    std::vector<TFault> OnExchangeStart();

    // "id fault-words" for every armed fault.
    std::vector<std::string> Describe() const;

private:
    struct TArmed {
        int Id;
        TFault Fault;
        std::uint64_t TargetExchange;  // one-shot: fires when ExchangeCount reaches it
        std::mt19937 Generator;
    };
    std::vector<TArmed> Armed;
    std::uint64_t ExchangeCount = 0;
    int NextId = 1;
};

}  // namespace NVirtualScale
