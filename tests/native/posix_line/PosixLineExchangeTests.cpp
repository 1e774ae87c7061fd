// Exchanges by raw bytes over the POSIX line, and the ninth bit as the virtual scale sees it:
// it reads the slave's termios from the master when a host byte comes (CMSPAR with PARODD is
// mark, CMSPAR alone space; without CMSPAR, PARODD is odd and neither flag even or none).
#include "PosixLineTest.h"

#include <string>

namespace NPosixLineTest {
namespace {

TEST_F(TPosixLineTest, WeightReadCarriesMarkForTheAddressAndSpaceAfter) {
    NScaleWire::ExpectWeightRead(*Line, *Scale);
}

TEST_F(TPosixLineTest, ForeignAddressGetsNothingAndTheNextExchangeRuns) {
    SetNinthBit(*Line, true);
    Send(*Line, {2});
    EXPECT_EQ(Receive(*Line, 1, 300), TBytes{});
    EXPECT_EQ(Scale->Stats().ForeignAddresses, 1u);
    Scale->SetWeight(1250);
    EXPECT_EQ(Exchange({1, 9, {}, {}, 3}), (TBytes{0x77, 0x01, 0xE2, 0x04, 0x00, 0x10}));
}

// The bytes a tty in its default mode would take for itself (flow control, signals, line
// editing, end of file, CR/LF mapping, the parity mark 0xFF) pass unchanged both ways.
TEST_F(TPosixLineTest, GoodsRecordWithTerminalBytesIsByteExactBothWays) {
    const TBytes terminalBytes = {0x11, 0x13, 0x03, 0x1C, 0x1A, 0x04, 0x0D, 0x0A, 0x0D, 0x00,
                                  0x7F, 0x08, 0x15, 0x17, 0x12, 0x16, 0x0F, 0xFF, 0x00, 0xFF};
    NScaleWire::ExpectMainRecordBothWays(*Line, *Scale, NScaleWire::PatternRecord(terminalBytes));
}

// Each parity is asked twice (a pty refuses a parity it has already: the line must not ask),
// then one address byte goes; an answered one is finished with the command byte's ninth bit 0.
// Behind an adapter without mark and space the ninth bit is the byte's even/odd parity bit.
class TPosixParityTest : public TPosixLineTest {
protected:
    void SetUp() override {
        ScaleNumbers = {1, 3};
        TPosixLineTest::SetUp();
    }
};

struct TParityRow {
    const char* Label;
    bool MarkSpace;  // the line carries mark and space; else an adapter that has only even/odd
    TSerialParity Parity;
    uint8_t Address;
    bool Answered;
    const char* Wire;  // the host's bytes as the scale saw them
};

const TParityRow ParityRows[] = {
    {"mark is the address", true, TSerialParity::Mark, 1, true, "01m 09s "},
    {"space is data", true, TSerialParity::Space, 1, false, "01s "},
    {"odd is neither", true, TSerialParity::Odd, 1, false, "01o "},
    {"even is neither", true, TSerialParity::Even, 1, false, "01o "},
    {"no parity is neither", true, TSerialParity::None, 1, false, "01o "},
    {"even gives 01 the ninth bit 1", false, TSerialParity::Even, 1, true, "01m 09s "},
    {"odd gives 01 the ninth bit 0", false, TSerialParity::Odd, 1, false, "01s "},
    {"odd gives 03 the ninth bit 1", false, TSerialParity::Odd, 3, true, "03m 09s "},
    {"even gives 03 the ninth bit 0", false, TSerialParity::Even, 3, false, "03s "},
    {"mark does not pass such an adapter", false, TSerialParity::Mark, 1, false, "01s "},
};

TEST_F(TPosixParityTest, EachParityReachesTheScaleAsItsNinthBit) {
    for (const TParityRow& row : ParityRows) {
        SCOPED_TRACE(row.Label);
        Scale->Command(row.MarkSpace ? "set adapter plain" : "set adapter ignores-mark-space");
        Scale->ClearWireLog();
        for (int twice = 0; twice < 2; ++twice) {
            const TLineResult set = Line->SetParity(row.Parity);
            ASSERT_TRUE(set) << "errno " << set.SystemError;
        }
        Send(*Line, {row.Address});
        EXPECT_EQ(Receive(*Line, 1, row.Answered ? AnswerMs : 300), row.Answered ? TBytes{0x77} : TBytes{});
        if (row.Answered) {
            // 09 has an even number of 1 bits: even parity gives it the ninth bit 0.
            ASSERT_TRUE(Line->SetParity(row.MarkSpace ? TSerialParity::Space : TSerialParity::Even));
            Send(*Line, {9});
            const TBytes rest = Receive(*Line, 5);
            ASSERT_EQ(rest.size(), 5u);
            EXPECT_EQ(rest.front(), 0x01);
            EXPECT_EQ(rest.back(), 0x10);
        }
        EXPECT_EQ(NScaleWire::HostWireText(*Scale), row.Wire);
    }
}

}  // namespace
}  // namespace NPosixLineTest
