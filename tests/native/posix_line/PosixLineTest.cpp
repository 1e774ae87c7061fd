#include "PosixLineTest.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace NPosixLineTest {
namespace {

// The slave as a tty starts on a real device (`stty sane`, and more): line editing, echo,
// signals, CR/LF mapping, XON/XOFF, seven data bits, two stop bits, even parity, RTS/CTS. The
// virtual scale makes its pty raw; the line must make it so itself, whatever it finds.
void MakeCooked(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0) << path;
    termios mode{};
    ASSERT_EQ(::tcgetattr(fd, &mode), 0);
    mode.c_iflag = BRKINT | ICRNL | IXON | IXOFF | IMAXBEL | ISTRIP;
    mode.c_oflag = OPOST | ONLCR;
    mode.c_lflag = ICANON | ECHO | ECHOE | ECHOK | ISIG | IEXTEN;
    mode.c_cflag = (mode.c_cflag & ~tcflag_t(CSIZE)) | CS7 | CSTOPB | PARENB | CRTSCTS | CREAD;
    cfsetispeed(&mode, B1200);
    cfsetospeed(&mode, B1200);
    EXPECT_EQ(::tcsetattr(fd, TCSANOW, &mode), 0);
    ::close(fd);
}

}  // namespace

void TPosixLineTest::SetUp() {
    NVirtualScaleClient::TLaunchOptions options = NScaleWire::PtyScaleOptions(VIRTUAL_SCALE_PROGRAM);
    options.ScaleNumbers = ScaleNumbers;
    Scale = std::make_unique<NVirtualScaleClient::TVirtualScale>(options);
    MakeCooked(Scale->PtyPath());
    TLineResult opened;
    Line = OpenPosixSerialLine(Scale->PtyPath(), opened);
    ASSERT_TRUE(Line) << "errno " << opened.SystemError;
    const TLineResult set = Line->SetLineState();
    ASSERT_TRUE(set) << "errno " << set.SystemError;
    Scale->SetWireLog(true);
}

TBytes TPosixLineTest::Exchange(const NScaleWire::TRawExchange& exchange) {
    return NScaleWire::RunRawExchange(*Line, exchange);
}

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace NPosixLineTest
