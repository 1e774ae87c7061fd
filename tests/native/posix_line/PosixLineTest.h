// The fixture of the POSIX line's tests: a virtual scale on a pty of its own, and the line opened
// on the pty's slave with the scale's settings written, as the engine opens a tty.
// Threading: one test thread.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "PosixSerialLine.h"
#include "ScaleWire.h"
#include "VirtualScaleClient.h"

namespace NPosixLineTest {

using NScaleWire::TBytes;

constexpr int AnswerMs = 1000;     // the scale answers within its 800 ms; the rest is margin
constexpr uint32_t GapMs = 20;     // the engine's gap; a byte takes 1.15 ms
constexpr uint32_t SliceMs = 100;  // the engine's slice

// The line as the shared raw exchange drives it: mark for the address, space after it.
class TTtyHostLine : public NScaleWire::THostLine {
public:
    explicit TTtyHostLine(ISerialLine& line) : Line(line) {}
    void SetNinthBit(bool address) override;
    void Send(const TBytes& bytes) override;
    // Reads of the engine's gap until `count` came, or a read of silenceMs brought nothing.
    TBytes Receive(size_t count, int silenceMs) override;

private:
    ISerialLine& Line;
};

class TPosixLineTest : public ::testing::Test {
protected:
    void SetUp() override;
    TBytes Exchange(const NScaleWire::TRawExchange& exchange);
    // Scale numbers: 1 unless a test sets them before SetUp.
    std::vector<int> ScaleNumbers{1};

    std::unique_ptr<NVirtualScaleClient::TVirtualScale> Scale;
    std::unique_ptr<ISerialLine> Line;
};

// Milliseconds since `start`.
double MsSince(std::chrono::steady_clock::time_point start);

}  // namespace NPosixLineTest
