// How an open port makes the ninth bit (the address byte's parity bit 1, every other byte's 0),
// and how it learnt that way. Either the driver's mark and space parity, or even and odd parity
// chosen per byte (NinthBit.h) on an adapter whose driver has no mark and space.
//
// Threading contract: the choice is the main thread's (read by Open). The state is written by
// Open before the thread runs and then by the exchange thread only; the main thread reads it
// (diagnostics), field by field: each field is one atomic value.
#pragma once
#include <atomic>
#include <cstdint>

// What a technician asked for; Auto unless forced. The numbers are those of the diagnostics.
enum class TNinthBitChoice : uint8_t { Auto = 0, MarkSpace = 1, Emulated = 2 };

enum class TNinthBitMode : uint8_t { None = 0, MarkSpace = 1, Emulated = 2 };

// How the port came to its mode. The numbers are those of TBilancoNinthBitWhy.
enum class TNinthBitLearnt : uint8_t {
    None = 0,           // the port has not been opened
    DriverTook = 1,     // the driver took mark and space (the default way)
    DriverRefused = 2,  // the driver refused mark or space: even/odd from the start
    ScaleDeaf = 3,      // the scale was deaf with mark/space and answered with even/odd
    Forced = 4,         // a technician chose the way (TNinthBitChoice)
};

struct TNinthBitState {
    std::atomic<uint8_t> Mode{uint8_t(TNinthBitMode::None)};
    std::atomic<uint8_t> Learnt{uint8_t(TNinthBitLearnt::None)};
    // Auto on a driver that took both ways: a scale silent at its address is asked once more
    // with even/odd, until one way has been answered.
    std::atomic<bool> MayFallBack{false};
    std::atomic<bool> Answered{false};   // a scale has answered its address in Mode since open
    std::atomic<bool> BothTried{false};  // the last silent address got no answer either way
    std::atomic<uint32_t> Switches{0};   // parity switches the emulation made since open

    void Reset(TNinthBitMode mode, TNinthBitLearnt learnt, bool mayFallBack) {
        Mode = uint8_t(mode);
        Learnt = uint8_t(learnt);
        MayFallBack = mayFallBack;
        Answered = false;
        BothTried = false;
        Switches = 0;
    }
};
