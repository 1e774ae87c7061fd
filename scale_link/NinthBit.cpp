/*
 * Turns wanted ninth bits into even or odd parity, groups neighbours that share one into runs, and
 * works out the switches and line time the runs cost. A run holds an index into the caller's
 * bytes, not a copy, so those bytes must stay as planned until written.
 */
#include "NinthBit.h"

namespace {

bool OddOnes(uint8_t byte) {
    // Each XOR folds the upper half onto the lower, so bit 0 ends as the XOR of all eight: 0x07
    // goes 7, 6, 5, and 5 & 1 is 1.
    byte ^= uint8_t(byte >> 4);
    byte ^= uint8_t(byte >> 2);
    byte ^= uint8_t(byte >> 1);
    return byte & 1;
}

}  // namespace

bool ParityBitOf(uint8_t byte, TLineParity parity) {
    // The parity bit makes the count of 1 bits, its own included, even or odd.
    return parity == TLineParity::Even ? OddOnes(byte) : !OddOnes(byte);
}

TLineParity ParityGiving(uint8_t byte, bool ninthBit) {
    return ParityBitOf(byte, TLineParity::Even) == ninthBit ? TLineParity::Even : TLineParity::Odd;
}

std::vector<TParityRun> PlanNinthBit(const uint8_t* bytes, const uint8_t* ninthBits, size_t count) {
    std::vector<TParityRun> runs;
    for (size_t i = 0; i < count; ++i) {
        // 0x01 wanting mark and 0x03 wanting space both come out Even: one run of two, no switch.
        const TLineParity parity = ParityGiving(bytes[i], ninthBits[i] != 0);
        if (!runs.empty() && runs.back().Parity == parity)
            ++runs.back().Count;
        else
            runs.push_back({parity, i, 1});
    }
    return runs;
}

std::vector<TParityRun> PlanNinthBit(const uint8_t* bytes, size_t count, bool ninthBit) {
    const std::vector<uint8_t> bits(count, ninthBit ? 1 : 0);
    return PlanNinthBit(bytes, bits.data(), count);
}

size_t SwitchCount(const std::vector<TParityRun>& runs, TLineParity lineNow) {
    size_t switches = 0;
    for (const TParityRun& run : runs) {
        if (run.Parity != lineNow) ++switches;
        lineNow = run.Parity;
    }
    return switches;
}

uint32_t ByteTimeMicros(uint32_t baud) {
    if (baud == 0) return 0;
    // Adding baud - 1 rounds up: 115200 gives 96, not 95.
    return uint32_t((11ull * 1000000ull + baud - 1) / baud);
}

uint32_t RunLineMicros(const TParityRun& run, uint32_t baud) {
    return uint32_t(run.Count * uint64_t(ByteTimeMicros(baud)));
}
