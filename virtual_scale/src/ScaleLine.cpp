/*
 * Makes several engines act as one, with at most one exchange running among them. A mark byte goes
 * to all engines and their reactions are merged into one; other bytes go to the engine in an
 * exchange, or to the first one when the line is idle.
 */
#include "ScaleLine.h"

namespace NVirtualScale {

TScaleLine::TScaleLine(const std::vector<std::uint8_t>& numbers) : StartNumbers(numbers), Scales(numbers.size()) {
    // An empty list becomes a single scale numbered 1, since First and OnHostByte need a front
    // element.
    if (StartNumbers.empty()) {
        StartNumbers.push_back(1);
        Scales.resize(1);
    }
    Reset(0);
}

TReaction TScaleLine::OnHostByte(std::uint8_t byte, TParity parity) {
    if (parity != TParity::Mark) {
        // Only the scale whose exchange runs listens; an idle line takes the byte as stray once.
        for (TScaleEngine& scale : Scales)
            if (scale.InExchange()) return scale.OnHostByte(byte, parity);
        return Scales.front().OnHostByte(byte, parity);
    }
    // Every scale hears an address: the one it names answers, the one whose exchange ran (if
    // another) drops it.
    TReaction merged;
    for (TScaleEngine& scale : Scales) {
        TReaction reaction = scale.OnHostByte(byte, parity);
        merged.IsAddress = true;
        merged.ParityViolation = merged.ParityViolation || reaction.ParityViolation;
        if (reaction.Interrupted) merged.Interrupted = reaction.Interrupted;
        if (!reaction.StartsExchange) continue;
        // With scale 1 in an exchange and address 2 arriving, scale 1 reports the interruption and
        // scale 2 the start; copying it over keeps both. In the reverse order the line above adds
        // it to the started reaction.
        reaction.Interrupted = merged.Interrupted;
        reaction.ParityViolation = merged.ParityViolation;
        merged = std::move(reaction);
    }
    return merged;
}

bool TScaleLine::InExchange() const {
    for (const TScaleEngine& scale : Scales)
        if (scale.InExchange()) return true;
    return false;
}

std::optional<TExchangeInfo> TScaleLine::Abandon() {
    std::optional<TExchangeInfo> dropped;
    for (TScaleEngine& scale : Scales)
        if (auto info = scale.Abandon()) dropped = info;
    return dropped;
}

TScaleEngine* TScaleLine::Find(std::uint8_t number) {
    for (TScaleEngine& scale : Scales)
        if (scale.State().ScaleNumber == number) return &scale;
    return nullptr;
}

bool TScaleLine::Renumber(TScaleEngine& scale, std::uint8_t number) {
    const TScaleEngine* holder = Find(number);
    // Giving a scale the number it already has succeeds.
    if (holder && holder != &scale) return false;
    scale.State().ScaleNumber = number;
    return true;
}

void TScaleLine::Reset(std::uint32_t weight) {
    for (std::size_t i = 0; i < Scales.size(); ++i) {
        TScaleEngine& scale = Scales[i];
        scale.Abandon();
        scale.State().Reset();
        // Number and weight are set after State().Reset(), so these values are the ones that
        // stand.
        scale.State().ScaleNumber = StartNumbers[i];
        scale.State().Weight = weight;
        scale.Faults().Clear();
    }
}

std::string TScaleLine::NumbersText() const {
    std::string text;
    for (const TScaleEngine& scale : Scales)
        text += (text.empty() ? "" : " ") + std::to_string(scale.State().ScaleNumber);
    return text;
}

}  // namespace NVirtualScale
