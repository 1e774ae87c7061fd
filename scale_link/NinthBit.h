// The ninth bit on a line whose driver has no mark or space parity (several USB-serial adapters):
// the address byte needs a parity bit of 1 (mark), every other byte one of 0 (space). Even or odd
// parity gives either bit, chosen per byte: even parity's bit is 1 when the byte has an odd
// number of 1 bits, odd parity's bit is 1 when it has an even number. Pure: no driver calls, no
// clock.
//
// The sender plans a write as runs of bytes that need the same parity and writes each run in one
// write. Before each switch the line must be idle: the driver's drain returns before a USB chip
// has sent its bytes, so the sender waits the run's line time (RunLineMicros) after its write.
// The receiving side (a scale stand-in on a line set to even or odd) reads the ninth bit back
// with NinthBitOf.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

enum class TLineParity : uint8_t { Even, Odd };

// The parity bit that `parity` gives `byte`.
bool ParityBitOf(uint8_t byte, TLineParity parity);

// The parity that gives `byte` the parity bit `ninthBit` (true: mark, false: space).
TLineParity ParityGiving(uint8_t byte, bool ninthBit);

// The ninth bit a byte received on a line set to `lineParity` carried: its parity bit, as the
// wire had it. The same rule as ParityBitOf, named for the reading side.
inline bool NinthBitOf(uint8_t byte, TLineParity lineParity) { return ParityBitOf(byte, lineParity); }

// One write: Count bytes from First (an index into the planned bytes), all with Parity.
struct TParityRun {
    TLineParity Parity;
    size_t First;
    size_t Count;
};

// Runs for `count` bytes whose ninth bits are `ninthBits[i]` (1: mark, 0: space). A run ends only
// where the next byte needs the other parity; runs follow the bytes' order and cover them all.
std::vector<TParityRun> PlanNinthBit(const uint8_t* bytes, const uint8_t* ninthBits, size_t count);
// The same for bytes that all want the one ninth bit (a record: space).
std::vector<TParityRun> PlanNinthBit(const uint8_t* bytes, size_t count, bool ninthBit);

// Parity switches the plan needs on a line that is set to `lineNow`: a switch before each run
// whose parity differs from the one before it.
size_t SwitchCount(const std::vector<TParityRun>& runs, TLineParity lineNow);

// The line time of one byte of 11 bits (start, 8 data, parity, stop) at `baud`, in whole
// microseconds rounded up: 1146 at 9600.
uint32_t ByteTimeMicros(uint32_t baud);
// The line time of a run's bytes: what the sender waits after its write before switching.
uint32_t RunLineMicros(const TParityRun& run, uint32_t baud);
