// Opening a device, and a device that vanishes under an open line.
#include "PosixLineTest.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "FileDescriptor.h"

namespace NPosixLineTest {
namespace {

using TClock = std::chrono::steady_clock;

struct TRefusedOpen {
    const char* Label;
    const char* Path;
    uint32_t Errno;
};

const TRefusedOpen RefusedOpens[] = {
    {"a missing device", "/dev/bilanco-no-such-tty", ENOENT},
    {"a device that is not a tty", "/dev/null", ENOTTY},
    {"a folder", "/tmp", EISDIR},
};

TEST(PosixSerialLine, OpenRefusesWhatIsNotATty) {
    for (const TRefusedOpen& row : RefusedOpens) {
        SCOPED_TRACE(row.Label);
        TLineResult opened;
        EXPECT_EQ(OpenPosixSerialLine(row.Path, opened), nullptr);
        EXPECT_FALSE(opened.Ok);
        EXPECT_EQ(opened.SystemError, row.Errno);
    }
}

TEST(PosixSerialLine, PortNumberNamesTheUart) {
    const struct {
        int32_t Number;
        const char* Path;
    } rows[] = {{1, "/dev/ttyS0"}, {2, "/dev/ttyS1"}, {10, "/dev/ttyS9"}, {0, ""}, {-1, ""}};
    for (const auto& row : rows) EXPECT_EQ(PosixPortPath(row.Number), row.Path) << row.Number;
}

// Writes to a pty from its slave until it has taken nothing for 200 ms. One EAGAIN is not full
// yet: the kernel moves bytes on to the master's side in the background, and makes room again.
size_t FillUntilFull(int fd) {
    const std::vector<uint8_t> block(4096, 0x55);
    size_t filled = 0;
    for (;;) {
        const ssize_t n = ::write(fd, block.data(), block.size());
        if (n > 0) {
            filled += size_t(n);
            continue;
        }
        pollfd room{fd, POLLOUT, 0};
        if (::poll(&room, 1, 200) <= 0 || (room.revents & (POLLHUP | POLLERR))) return filled;
    }
}

// A pty whose master is held but never read: once its buffers are full a write waits for room,
// and gives up within its bound (4 ms per byte and 250 ms more: 650 ms for 100 bytes).
TEST(PosixSerialLine, WriteThatFindsNoRoomGivesUpWithinItsBound) {
    TFileDescriptor master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    ASSERT_TRUE(master.Valid());
    ASSERT_EQ(::grantpt(master.Get()), 0);
    ASSERT_EQ(::unlockpt(master.Get()), 0);
    const std::string slave = ::ptsname(master.Get());
    TLineResult opened;
    const std::unique_ptr<ISerialLine> line = OpenPosixSerialLine(slave, opened);
    ASSERT_TRUE(line) << "errno " << opened.SystemError;
    ASSERT_TRUE(line->SetLineState());
    TFileDescriptor filler(::open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    ASSERT_TRUE(filler.Valid());
    ASSERT_GT(FillUntilFull(filler.Get()), 0u);

    const uint8_t bytes[100] = {};
    const auto start = TClock::now();
    const TLineResult written = line->Write(bytes, sizeof bytes);
    const double took = MsSince(start);
    EXPECT_FALSE(written.Ok);
    EXPECT_EQ(written.SystemError, uint32_t(ETIMEDOUT));
    EXPECT_GE(took, 650.0);
    EXPECT_LT(took, 1150.0);
}

// Every call of a line whose device has gone, each twice: all fail with an errno, none waits.
void ExpectEveryCallFails(ISerialLine& line) {
    uint8_t bytes[64] = {1};
    uint32_t got = 99, queued = 99, errors = 99;
    const auto start = TClock::now();
    for (int twice = 0; twice < 2; ++twice) {
        const TLineResult results[] = {
            line.SetParity(TSerialParity::None),  // the parity it has: still a failure
            line.SetParity(TSerialParity::Mark),
            line.Write(bytes, sizeof bytes),
            line.Read(bytes, sizeof bytes, 5000, GapMs, got),
            line.Query(queued, errors),
            line.Purge(true, true),
            line.SetLineState(),
        };
        for (const TLineResult& result : results) {
            EXPECT_FALSE(result.Ok);
            EXPECT_NE(result.SystemError, 0u);
        }
    }
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(queued, 0u);
    EXPECT_LT(MsSince(start), 500.0);
}

struct TVanishRow {
    const char* Label;
    void (*Vanish)(NVirtualScaleClient::TVirtualScale& scale);
};

const TVanishRow VanishRows[] = {
    {"the pty's master closed (the cable pulled)", [](NVirtualScaleClient::TVirtualScale& scale) { scale.Unplug(); }},
    {"the scale's program ended", [](NVirtualScaleClient::TVirtualScale& scale) { scale.Quit(); }},
};

// The read that waits when the device goes fails as it goes, long before its slice; then every
// call fails at once.
TEST_F(TPosixLineTest, VanishedDeviceFailsEveryCallAtOnce) {
    for (const TVanishRow& row : VanishRows) {
        SCOPED_TRACE(row.Label);
        if (!Scale) SetUp();
        Scale->SetWeight(5);
        ASSERT_EQ(Exchange({1, 9, {}, {}, 3}), (TBytes{0x77, 0x01, 0x05, 0x00, 0x00, 0x10}));
        row.Vanish(*Scale);
        uint8_t buffer[4];
        uint32_t got = 99;
        const auto start = TClock::now();
        const TLineResult read = Line->Read(buffer, sizeof buffer, 5000, GapMs, got);
        EXPECT_LT(MsSince(start), 1000.0);
        EXPECT_FALSE(read.Ok);
        EXPECT_EQ(read.SystemError, uint32_t(EIO));
        EXPECT_EQ(got, 0u);
        ExpectEveryCallFails(*Line);
        Line.reset();
        Scale.reset();
    }
}

}  // namespace
}  // namespace NPosixLineTest
