// Figures of the network line beside the same exchanges on the virtual scale's pty directly:
// the time of a parity switch under the drain rule, and 100 goods records written and read
// back. The scale answers at once (its instant timing), so the figures are the lines' own
// cost; BILANCO_LINE_REAL_TIMING=1 keeps the scale's 9600-baud byte times instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "HostPort.h"
#include "Rfc2217Line.h"
#include "ScaleWire.h"
#include "Ser2netScaleTest.h"

namespace NRfc2217Test {
namespace {

using NScaleWire::RunRawExchange;
using NScaleWire::TBytes;
using NVirtualScale::THostPort;
using TClock = std::chrono::steady_clock;

double MsSince(TClock::time_point start) {
    return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The pty's slave as a line, termios as a host's driver sets it (HostPort.h).
class TPtyLine final : public ISerialLine {
public:
    explicit TPtyLine(const std::string& path) : Port(path) {}
    TLineResult SetLineState() override { return TLineResult::Success(); }
    TLineResult SetParity(TSerialParity parity) override {
        Port.SetParity(parity == TSerialParity::Mark    ? THostPort::TParityMode::Mark
                       : parity == TSerialParity::Space ? THostPort::TParityMode::Space
                                                        : THostPort::TParityMode::None);
        return TLineResult::Success();
    }
    TLineResult Write(const uint8_t* bytes, uint32_t count) override {
        Port.Write(TBytes(bytes, bytes + count));
        return Port.Gone() ? TLineResult::Failure(5) : TLineResult::Success();
    }
    TLineResult Read(uint8_t* buffer, uint32_t wanted, uint32_t sliceMs, uint32_t, uint32_t& got) override {
        const TBytes came = Port.Read(wanted, int(sliceMs));
        std::copy(came.begin(), came.end(), buffer);
        got = uint32_t(came.size());
        return TLineResult::Success();
    }
    TLineResult Query(uint32_t& queued, uint32_t& lineErrors) override { return queued = lineErrors = 0, TLineResult::Success(); }
    TLineResult Purge(bool, bool) override { return TLineResult::Success(); }

private:
    THostPort Port;
};

// A line that times its parity switches.
class TTimedLine final : public ISerialLine {
public:
    explicit TTimedLine(ISerialLine& line) : Line(line) {}
    TLineResult SetLineState() override { return Line.SetLineState(); }
    TLineResult SetParity(TSerialParity parity) override {
        const auto start = TClock::now();
        const TLineResult result = Line.SetParity(parity);
        Switches.push_back(MsSince(start));
        return result;
    }
    TLineResult Write(const uint8_t* bytes, uint32_t count) override { return Line.Write(bytes, count); }
    TLineResult Read(uint8_t* buffer, uint32_t wanted, uint32_t sliceMs, uint32_t gapMs, uint32_t& got) override {
        return Line.Read(buffer, wanted, sliceMs, gapMs, got);
    }
    TLineResult Query(uint32_t& queued, uint32_t& lineErrors) override { return Line.Query(queued, lineErrors); }
    TLineResult Purge(bool input, bool output) override { return Line.Purge(input, output); }
    std::vector<double> Switches;

private:
    ISerialLine& Line;
};

struct TRoundTrip {
    double TotalMs = 0;
    double SwitchMedianMs = 0;
    bool Exact = true;
};

// 100 goods entries written and read back, one main record each.
TRoundTrip HundredRecords(ISerialLine& line) {
    TTimedLine timed(line);
    TRoundTrip result;
    const auto start = TClock::now();
    for (int goods = 1; goods <= 100 && result.Exact; ++goods) {
        TBytes record(61);
        for (size_t i = 0; i < record.size(); ++i) record[i] = uint8_t(i * 37 + goods);
        const TBytes header = {uint8_t(goods), 0, 33};
        result.Exact = RunRawExchange(timed, {1, 5, header, record, 0}) == TBytes({0x77, 0x01, 0x01, 0x10});
        TBytes expected = {0x77, 0x01, 0x01};
        expected.insert(expected.end(), record.begin(), record.end());
        expected.push_back(0x10);
        result.Exact = result.Exact && RunRawExchange(timed, {1, 6, header, {}, record.size()}) == expected;
    }
    result.TotalMs = MsSince(start);
    result.SwitchMedianMs = Median(timed.Switches);
    return result;
}

class TMeasureTest : public TSer2netScaleTest {
protected:
    void SetUp() override {
        TSer2netScaleTest::SetUp();
        if (IsSkipped()) return;
        Scale->SetInstant(std::getenv("BILANCO_LINE_REAL_TIMING") == nullptr);
        ASSERT_TRUE(Server->WaitListening(5000)) << Server->Log();
    }
    std::unique_ptr<ISerialLine> Open() {
        TLineResult result;
        auto line = OpenRfc2217Line(Address(), result);
        EXPECT_TRUE(result) << "error " << std::hex << result.SystemError;
        return line;
    }
};

TEST_F(TMeasureTest, HundredRecordsThroughSer2netBesideThePtyDirectly) {
    TRoundTrip pty;
    {
        TPtyLine direct(Scale->PtyPath());  // ser2net opens the pty only for a client
        pty = HundredRecords(direct);
    }
    ASSERT_TRUE(pty.Exact);
    auto line = Open();
    ASSERT_NE(line, nullptr);
    const TRoundTrip network = HundredRecords(*line);
    ASSERT_TRUE(network.Exact);
    std::printf("100 records written and read back: pty %.1f ms (%.3f ms a parity switch), "
                "rfc2217 through ser2net %.1f ms (%.3f ms a parity switch)\n",
                pty.TotalMs, pty.SwitchMedianMs, network.TotalMs, network.SwitchMedianMs);
    RecordProperty("PtyHundredRecordsMs", int(pty.TotalMs));
    RecordProperty("Rfc2217HundredRecordsMs", int(network.TotalMs));
    EXPECT_EQ(Scale->Stats().ParityViolations, 0u);
}

// A switch right behind a write waits the drain: the largest recent round trip and the byte's
// line time (1.146 ms at 9600), then the acknowledgement.
TEST_F(TMeasureTest, ParitySwitchRightAfterAWriteWaitsTheDrain) {
    auto line = Open();
    ASSERT_NE(line, nullptr);
    std::vector<double> ms;
    for (int i = 0; i < 100; ++i) {
        const uint8_t foreign = 2;  // an address of no scale on the line: the scale keeps silent
        ASSERT_TRUE(line->SetParity(TSerialParity::Mark));
        ASSERT_TRUE(line->Write(&foreign, 1));
        const auto start = TClock::now();
        ASSERT_TRUE(line->SetParity(TSerialParity::Space));
        ms.push_back(MsSince(start));
    }
    const double median = Median(ms);
    std::printf("parity switch right after a one-byte write (drain rule): median %.3f ms, max %.3f ms\n", median,
                *std::max_element(ms.begin(), ms.end()));
    RecordProperty("DrainSwitchMedianUs", int(median * 1000));
    EXPECT_GE(median, 1.146);  // never before the byte can have left
    EXPECT_LT(median, 50.0);
}

}  // namespace
}  // namespace NRfc2217Test
