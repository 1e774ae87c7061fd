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

using NScaleWire::AnswerMs;
using NScaleWire::GapMs;
using NScaleWire::Receive;
using NScaleWire::Send;
using NScaleWire::SetNinthBit;
using NScaleWire::TBytes;

constexpr uint32_t SliceMs = 100;  // the engine's slice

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
