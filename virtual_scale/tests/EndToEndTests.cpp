// The real program on a real pty, driven from the host side and controlled through the client.
// Timing checks use lower bounds the scale guarantees and wide upper bounds.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <thread>

#include "HostPort.h"
#include "VirtualScaleClient.h"

namespace NVirtualScale {
namespace {

using NVirtualScaleClient::TFaultAction;
using NVirtualScaleClient::TFaultStep;
using NVirtualScaleClient::TLaunchOptions;
using NVirtualScaleClient::TVirtualScale;
using TClock = std::chrono::steady_clock;

// Each test starts the real program, opens its pty as the host would and plays exchanges on it,
// while a control client sets values, injects faults and reads back the log and counters. The
// fixture launches the scale first, because the host port needs the path the scale reports. Most
// checks therefore compare two views of the same exchange: the bytes the host received and what
// the scale recorded. One byte time is 11 * 1000 / 9600, about 1.146 ms, and the lower time bounds
// of line mode are multiples of it.
constexpr double ByteMs = 11.0 * 1000.0 / 9600.0;

// Values wrap at 8 bits, and since the step of 7 is odd none repeats within 256 bytes, so a lost
// or swapped byte shows up in a comparison. Seed 1 gives 31, 38, 45 and so on, while seed 2 starts
// at 62.
TBytes Pattern(std::size_t size, std::uint8_t seed) {
    TBytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed * 31 + i * 7);
    return bytes;
}

// The steady clock is used so that a change of the system time cannot distort a measured span.
double MsSince(TClock::time_point start) {
    return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

// In order: scale number 1, command 9, no goods header, so goods and sub-record are unused zeros,
// no data to send, and 3 data bytes expected back.
const THostExchange WeightRead{1, 9, false, 0, 0, {}, 3};

class TEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        TLaunchOptions options;
        options.BinaryPath = VIRTUAL_SCALE_PROGRAM;
        options.PrintPtyOnly = true;
        Scale = std::make_unique<TVirtualScale>(options);
        // The path exists only once the scale has been launched, so this must come second.
        Host = std::make_unique<THostPort>(Scale->PtyPath());
    }

    std::unique_ptr<TVirtualScale> Scale;
    // Declared after Scale so that it is destroyed first: the host closes its port before the
    // client object goes away.
    std::unique_ptr<THostPort> Host;
};

TEST_F(TEndToEnd, WeightReadInBothTimingModes) {
    struct TRow {
        const char* Label;
        bool Instant;
        double MinMs;
    };
    // Line mode: 2 host bytes + 6 scale bytes must take at least 8 byte times.
    const TRow rows[] = {{"Line", false, 8 * ByteMs - 0.05}, {"Instant", true, 0.0}};
    // Three different bytes make the order visible: the low byte 0C has to arrive first.
    Scale->SetWeight(0x0A0B0C);
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Label);
        Scale->SetInstant(row.Instant);
        // Both rows share one scale, so counters and log are emptied here; otherwise the second
        // row would see 2 exchanges where 1 is expected.
        Scale->ResetStats();
        Scale->ClearExchangeLog();
        const auto start = TClock::now();
        const THostResult result = RunHostExchange(*Host, WeightRead);
        const double elapsed = MsSince(start);
        ASSERT_TRUE(result.Ok);
        EXPECT_EQ(result.Received, (TBytes{0x77, 0x01, 0x0C, 0x0B, 0x0A, 0x10}));
        EXPECT_GE(elapsed, row.MinMs);
        EXPECT_LT(elapsed, 2000.0);
        const auto stats = Scale->Stats();
        EXPECT_EQ(stats.Completed, 1u);
        EXPECT_EQ(stats.Aborted, 0u);
        EXPECT_EQ(stats.ParityViolations, 0u);
        EXPECT_EQ(stats.PerCommand.at(9), 1u);
        const auto log = Scale->ExchangeLog();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].Command, 9);
        EXPECT_TRUE(log[0].Ok());
    }
}

TEST_F(TEndToEnd, GoodsWrittenByHostReadBackByHostAndControl) {
    Scale->SetInstant(true);
    const TBytes main = Pattern(61, 1), line = Pattern(48, 2);
    ASSERT_TRUE(RunHostExchange(*Host, {1, 5, true, 300, 33, main, 0}).Ok);
    ASSERT_TRUE(RunHostExchange(*Host, {1, 5, true, 300, 5, line, 0}).Ok);
    EXPECT_EQ(Scale->GoodsMain(300), main);
    EXPECT_EQ(Scale->GoodsLine(300, 5), line);
    // Two records were written, but both belong to goods 300, and the count is of goods, not of
    // writes.
    EXPECT_EQ(Scale->GoodsWrittenCount(), 1u);

    // The total goes in through the control client because the engine refuses a host write to
    // sub-record 32.
    Scale->SetGoodsTotal(300, {7, 8, 9});
    struct TRow {
        std::uint8_t Sub;
        TBytes Expected;
    };
    const TRow rows[] = {{33, main}, {5, line}, {32, {7, 8, 9}}, {1, TBytes(48, 0)}};
    for (const TRow& row : rows) {
        SCOPED_TRACE(int(row.Sub));
        const THostResult result = RunHostExchange(*Host, {1, 6, true, 300, row.Sub, {}, row.Expected.size()});
        ASSERT_TRUE(result.Ok);
        EXPECT_EQ(result.Data, row.Expected);
    }
    const auto log = Scale->ExchangeLog();
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[0].Command, 5);
    EXPECT_EQ(log[0].Sub, 33);
    EXPECT_EQ(log[0].Goods, 300);
    EXPECT_EQ(log[5].Command, 6);
    EXPECT_EQ(log[5].Sub, 1);
    EXPECT_EQ(Scale->Stats().ParityViolations, 0u);
}

TEST_F(TEndToEnd, ParityMistakesAreCounted) {
    Scale->SetInstant(true);
    using TMode = THostPort::TParityMode;
    struct TRow {
        const char* Label;
        TMode AddressParity, CommandParity;
        TBytes Expected;
        std::uint64_t Violations;
    };
    // Parity tells the scale what a byte is. A command sent with mark parity is taken as a new
    // address, here 2, which is not this scale's number, so the answer stops after 77. A command
    // without parity is still served but counted as one violation.
    const TRow rows[] = {
        {"Correct", TMode::Mark, TMode::Space, {0x77, 0x01}, 0},
        {"AddressInSpace", TMode::Space, TMode::Space, {}, 2},  // address and command are both stray
        {"CommandStillMark", TMode::Mark, TMode::Mark, {0x77}, 1},
        {"CommandWithoutParity", TMode::Mark, TMode::None, {0x77, 0x01}, 1},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Label);
        Scale->ResetStats();
        Host->SetParity(row.AddressParity);
        Host->Write({1});
        // Waiting for the answer before changing parity lets the address byte go out with its own
        // setting. Where no answer comes, the wait simply runs out.
        TBytes got = Host->Read(1, 300);
        Host->SetParity(row.CommandParity);
        Host->Write({2});  // get label format: 01, 2 data bytes, 10
        const TBytes rest = Host->Read(1, 300);
        got.insert(got.end(), rest.begin(), rest.end());
        // Bytes left over here would be taken for the start of the next row's answer.
        Host->Read(3, 100);  // drain the record and end byte, if any
        EXPECT_EQ(got, row.Expected);
        EXPECT_EQ(Scale->Stats().ParityViolations, row.Violations);
    }
}

TEST_F(TEndToEnd, InjectedFaultsShapeTheAnswer) {
    struct TRow {
        const char* Label;
        TFaultAction Fault;
        TBytes Expected;
        bool Ok;
        const char* Result;
        double MinMs;
    };
    // The weight 0x010203 travels as 03 02 01, so Cut(2) leaves 03 02 and no end byte. Delay and
    // Burst change only the timing, which is why their bytes and result match a normal exchange.
    const TRow rows[] = {
        {"SilenceAtCommandAck", TFaultAction::Silence(TFaultStep::CommandAck), {0x77}, false, "fault", 0},
        {"WrongEnd", TFaultAction::Wrong(TFaultStep::End, 0x11), {0x77, 0x01, 3, 2, 1, 0x11}, false, "fault", 0},
        {"Cut", TFaultAction::Cut(2), {0x77, 0x01, 3, 2}, false, "fault", 0},
        {"Delay", TFaultAction::Delay(TFaultStep::Data, 200), {0x77, 0x01, 3, 2, 1, 0x10}, true, "ok", 200},
        {"Burst", TFaultAction::Burst(TFaultStep::CommandAck), {0x77, 0x01, 3, 2, 1, 0x10}, true, "ok", 0},
    };
    Scale->SetWeight(0x010203);
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Label);
        Scale->ClearExchangeLog();
        // With 2 as the position, the exchange before the faulty one must still be normal, which
        // shows that the fault does not fire early.
        Scale->AddFault(row.Fault, 2);  // the second exchange from now
        // The limit of 400 ms has to stay above the 200 ms of the Delay row, or the host would
        // give up on an answer that is only late.
        ASSERT_TRUE(RunHostExchange(*Host, WeightRead, 400).Ok);
        const auto start = TClock::now();
        const THostResult faulty = RunHostExchange(*Host, WeightRead, 400);
        EXPECT_GE(MsSince(start), row.MinMs);
        EXPECT_EQ(faulty.Received, row.Expected);
        EXPECT_EQ(faulty.Ok, row.Ok);
        ASSERT_TRUE(RunHostExchange(*Host, WeightRead, 400).Ok);  // used up
        const auto log = Scale->ExchangeLog();
        ASSERT_EQ(log.size(), 3u);
        EXPECT_EQ(log[1].Result, row.Result);
        EXPECT_TRUE(log[2].Ok());
    }
}

TEST_F(TEndToEnd, LineModePacesBytesWithoutDriftAndBurstIsOneWrite) {
    Scale->SetKeyTable(Pattern(126, 3));
    Scale->SetWireLog(true);
    ASSERT_TRUE(RunHostExchange(*Host, {1, 8, false, 0, 0, {}, 126}).Ok);
    // Keeps the times of the bytes sent by the scale, since the wire log holds both directions. It
    // asks for the log anew at each call.
    auto scaleTimes = [this] {
        std::vector<std::int64_t> times;
        for (const auto& event : Scale->WireLog()) {
            if (!event.FromHost) times.push_back(event.TimeUs);
        }
        return times;
    };
    const auto paced = scaleTimes();
    ASSERT_EQ(paced.size(), 129u);  // 77, 01, 126 data, 10
    // Absolute deadlines: the span cannot be shorter than the line time, and no drift piles up.
    const double spanMs = (paced.back() - paced[1]) / 1000.0;
    EXPECT_GE(spanMs, 127 * ByteMs - 0.5);
    EXPECT_LT(spanMs, 127 * ByteMs + 50.0);
    for (std::size_t i = 2; i < paced.size(); ++i)
        EXPECT_GT(paced[i], paced[i - 1]);

    // Without this the second reading would also contain the 129 bytes of the paced exchange.
    Scale->ClearWireLog();
    Scale->AddFault(TFaultAction::Burst(TFaultStep::CommandAck));
    ASSERT_TRUE(RunHostExchange(*Host, {1, 8, false, 0, 0, {}, 126}).Ok);
    const auto burst = scaleTimes();
    ASSERT_EQ(burst.size(), 129u);
    EXPECT_EQ(burst[1], burst.back());  // 01 through 10 share one write()
}

TEST_F(TEndToEnd, TurnaroundCountsHostBytesThatAnswerTheScale) {
    Scale->SetInstant(true);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(RunHostExchange(*Host, WeightRead).Ok);
    // Goods read: command after 77, header after 01.
    ASSERT_TRUE(RunHostExchange(*Host, {1, 6, true, 1, 33, {}, 61}).Ok);
    const auto turnaround = Scale->Turnaround();
    // A weight read has one host byte that answers the scale, the command after 77, so five reads
    // give 5. The goods read adds its command and its header, making 7.
    EXPECT_EQ(turnaround.Count, 7u);
    EXPECT_LE(turnaround.MedianUs, turnaround.P99Us);
    EXPECT_LE(turnaround.P99Us, turnaround.MaxUs);
    EXPECT_LT(turnaround.MaxUs, 800000);
    Scale->ResetTurnaround();
    EXPECT_EQ(Scale->Turnaround().Count, 0u);
}

TEST_F(TEndToEnd, ControlAnswersWhileAnExchangeWaits) {
    Scale->AddFault(TFaultAction::Delay(TFaultStep::Data, 1500));
    // The limit of 2500 ms outlasts the injected delay of 1500 ms, so the exchange can still
    // complete. Until the join, only this thread uses Host.
    std::thread host([this] { RunHostExchange(*Host, WeightRead, 2500); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto start = TClock::now();
    EXPECT_TRUE(Scale->Ping());
    // About 1400 ms of the delay are left at this point, so an answer within 500 ms cannot have
    // waited for the exchange to end. A failed EXPECT carries on to the join; returning earlier
    // would destroy a running std::thread and terminate the program.
    EXPECT_LT(MsSince(start), 500.0);
    host.join();
    EXPECT_EQ(Scale->Stats().Completed, 1u);
}

TEST_F(TEndToEnd, HostThatStopsMidExchangeTimesOut) {
    Scale->SetInstant(true);
    Host->SetParity(THostPort::TParityMode::Mark);
    Host->Write({1});
    Host->Read(1, 300);
    Host->SetParity(THostPort::TParityMode::Space);
    Host->Write({5, 1});  // command and half a header, then nothing
    Host->Read(1, 300);
    // Long enough for the scale to give up on the exchange by itself; the log is read only after
    // that.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    const auto log = Scale->ExchangeLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].Result, "timeout");
    EXPECT_EQ(Scale->Stats().Aborted, 1u);
}

TEST_F(TEndToEnd, UnplugMidExchangeThenComesBackOnANewPty) {
    Scale->SetInstant(true);
    // The pty goes away when the data is due, after 77 and 01, and comes back 300 ms later.
    Scale->AddFault(TFaultAction::Unplug(TFaultStep::Data, 300));
    const THostResult cut = RunHostExchange(*Host, WeightRead, 400);
    EXPECT_FALSE(cut.Ok);
    EXPECT_EQ(cut.Received, (TBytes{0x77, 0x01}));
    EXPECT_TRUE(Host->Gone());
    std::string path;
    // The path is empty while unplugged, so this polls for at most 100 * 20 ms, about 2 seconds,
    // and stops at the first path reported.
    for (int i = 0; i < 100 && (path = Scale->PtyPath()).empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(path.empty());
    // The old port still refers to the pty that is gone, so the host has to open the new path.
    Host = std::make_unique<THostPort>(path);
    EXPECT_TRUE(RunHostExchange(*Host, WeightRead).Ok);
    const auto log = Scale->ExchangeLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].Result, "unplugged");

    // By hand: unplug stays unplugged until replug.
    Scale->Unplug();
    EXPECT_EQ(Scale->PtyPath(), "");
    const std::string again = Scale->Replug();
    EXPECT_EQ(Scale->PtyPath(), again);
    Host = std::make_unique<THostPort>(again);
    EXPECT_TRUE(RunHostExchange(*Host, WeightRead).Ok);
}

// Windows keeps a COM port to one program; Wine does not, and two programs on one port share its
// bytes. The scale reports a second program that opens its port while the host holds it, and
// serves the host as before.
TEST_F(TEndToEnd, ASecondProgramOnThePortIsReported) {
    const std::string slave = Scale->PtyPath();
    // One pipe tells the parent that the child has tried to open the port, the other tells the
    // child when to leave. Each side closes the ends it does not use; if the child kept the write
    // end of "release", it would never see end of file there.
    int opened[2], release[2];
    ASSERT_EQ(::pipe(opened), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {  // the second program: holds the port until told
        ::close(release[1]);
        ::close(opened[0]);
        // O_NOCTTY keeps the pty from becoming the child's controlling terminal.
        const int fd = ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        const char byte = fd >= 0 ? 1 : 0;
        (void)!::write(opened[1], &byte, 1);
        // Nothing is ever written to this pipe: the read returns when the parent closes its end.
        char wait;
        (void)!::read(release[0], &wait, 1);
        ::_exit(0);
    }
    ::close(opened[1]);
    ::close(release[0]);
    char byte = 0;
    // The parent has closed its own write end, so if the child dies early this read returns 0 and
    // the test fails instead of hanging.
    ASSERT_EQ(::read(opened[0], &byte, 1), 1);
    EXPECT_EQ(byte, 1);
    // The open is queued for the scale before the child says so; the request comes after it.
    EXPECT_EQ(Scale->Command("get second-openers"), "1");
    Scale->SetInstant(true);
    EXPECT_TRUE(RunHostExchange(*Host, WeightRead).Ok);
    ::close(release[1]);
    ::close(opened[0]);
    ::waitpid(other, nullptr, 0);
    // The child has exited and been waited for, yet the answer is still 1: the number counts
    // openings seen so far, not programs holding the port now.
    EXPECT_EQ(Scale->Command("get second-openers"), "1");
}

}  // namespace
}  // namespace NVirtualScale
