// Several scales on one line, as real ones hang on one RS-232 line: each has its own number,
// records and faults, and answers only an address byte (mark parity) with its own number. The
// line carries one exchange at a time: the scale that took the last address gets the bytes that
// follow it; a new address ends whatever exchange was under way, whoever's it was.
// Threading: not synchronised; owned and used by the scale's event loop thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ScaleEngine.h"

namespace NVirtualScale {

class TScaleLine {
public:
    // numbers: at least one, each once (checked by the caller); the first is the line's default
    // scale, the one control commands without a scale selector address.
    explicit TScaleLine(const std::vector<std::uint8_t>& numbers);

    // Feeds one host byte to the scale it belongs to. Never blocks, never fails.
    TReaction OnHostByte(std::uint8_t byte, TParity parity);

    bool InExchange() const;
    // Drops the exchange under way, whichever scale's; what was known of it, if any.
    std::optional<TExchangeInfo> Abandon();

    TScaleEngine& First() { return Scales.front(); }
    const TScaleEngine& First() const { return Scales.front(); }
    // The scale with this number now; null when none has it.
    TScaleEngine* Find(std::uint8_t number);
    std::vector<TScaleEngine>& All() { return Scales; }
    // Gives `scale` a new number; false (nothing changed) when another scale of the line has it.
    bool Renumber(TScaleEngine& scale, std::uint8_t number);

    // Every scale back to power-on with the numbers the line was made with and this weight;
    // no faults, no exchange under way.
    void Reset(std::uint32_t weight);

    // "1 2 3": the scales' numbers, in the line's order.
    std::string NumbersText() const;

private:
    std::vector<std::uint8_t> StartNumbers;
    std::vector<TScaleEngine> Scales;  // never resized after construction: references stay valid
};

}  // namespace NVirtualScale
