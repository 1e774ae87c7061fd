/*
 * Checks the values that the serial line is set up from, without opening a device or needing a
 * scale. The device path, the DCB and the timeouts come from plain functions, and the last test
 * reads a new port and a new exchange before anything is started. The tests share no state and can
 * run in any order.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "LineSettings.h"
#include "ScaleComPort.h"

namespace {

TEST(LineSettings, DevicePathIsComAndTheDecimalNumber) {
    EXPECT_EQ(ScaleDevicePath(3), "\\\\.\\COM3");
    EXPECT_EQ(ScaleDevicePath(0), "\\\\.\\COM0");
    EXPECT_EQ(ScaleDevicePath(255), "\\\\.\\COM255");
}

TEST(LineSettings, DcbGetsTheScalesLineAndKeepsTheRest) {
    DCB dcb;
    // A non-zero fill exposes members left unset: 0xA5 has bits 0, 2, 5 and 7 on, so fOutxCtsFlow
    // starts at 1 and must be cleared.
    std::memset(&dcb, 0xA5, sizeof(dcb));
    dcb.DCBlength = sizeof(dcb);
    ApplyScaleLineSettings(dcb, 6144, 4096);
    EXPECT_EQ(dcb.DCBlength, sizeof(DCB));
    EXPECT_EQ(dcb.BaudRate, 9600u);
    EXPECT_EQ(dcb.XonLim, 6144);
    EXPECT_EQ(dcb.XoffLim, 4096);
    EXPECT_EQ(dcb.ByteSize, 8);
    // Space suits each host byte but the first: an exchange sends the scale's address with mark
    // and the rest with space.
    EXPECT_EQ(dcb.Parity, SPACEPARITY);
    EXPECT_EQ(dcb.StopBits, ONESTOPBIT);
    // fBinary is bit 0 (0x0001), DTR enable is bit 4 (0x0010) and RTS enable is bit 12 (0x1000);
    // the sum is 0x1011.
    EXPECT_EQ(DcbFlagsWord(dcb), 0x1011u);
    EXPECT_EQ(dcb.fBinary, 1u);
    EXPECT_EQ(dcb.fParity, 0u);
    EXPECT_EQ(dcb.fOutxCtsFlow, 0u);
    EXPECT_EQ(dcb.fOutxDsrFlow, 0u);
    EXPECT_EQ(dcb.fDtrControl, unsigned(DTR_CONTROL_ENABLE));
    EXPECT_EQ(dcb.fDsrSensitivity, 0u);
    EXPECT_EQ(dcb.fTXContinueOnXoff, 0u);
    EXPECT_EQ(dcb.fOutX, 0u);
    EXPECT_EQ(dcb.fInX, 0u);
    EXPECT_EQ(dcb.fErrorChar, 0u);
    EXPECT_EQ(dcb.fNull, 0u);
    EXPECT_EQ(dcb.fRtsControl, unsigned(RTS_CONTROL_ENABLE));
    EXPECT_EQ(dcb.fAbortOnError, 0u);
    // Untouched members keep what the device reported.
    EXPECT_EQ(uint8_t(dcb.XonChar), 0xA5);
    EXPECT_EQ(uint8_t(dcb.XoffChar), 0xA5);
    EXPECT_EQ(uint8_t(dcb.ErrorChar), 0xA5);
    EXPECT_EQ(uint8_t(dcb.EofChar), 0xA5);
    EXPECT_EQ(uint8_t(dcb.EvtChar), 0xA5);
    EXPECT_EQ(dcb.wReserved, 0xA5A5);
    EXPECT_EQ(dcb.wReserved1, 0xA5A5);
}

// A read waits one slice at most, whatever it asks for, and a short gap after a byte that no
// other follows; writes are bounded as before.
TEST(LineSettings, TimeoutsBoundReadsToASliceAndWrites) {
    const COMMTIMEOUTS t = ScaleTimeouts();
    EXPECT_EQ(t.ReadIntervalTimeout, 20u);
    EXPECT_EQ(t.ReadTotalTimeoutMultiplier, 0u);
    EXPECT_EQ(t.ReadTotalTimeoutConstant, 100u);
    // The limit grows with the length: 126 bytes may take 126 * 4 + 250 = 754 ms.
    EXPECT_EQ(t.WriteTotalTimeoutMultiplier, 4u);
    EXPECT_EQ(t.WriteTotalTimeoutConstant, 250u);
}

TEST(LineSettings, NewPortHasItsStartValues) {
    TScaleComPort port;
    EXPECT_FALSE(port.Active());
    EXPECT_EQ(port.PortNumber(), 0);
    EXPECT_EQ(port.InQueueSize, 8192);
    EXPECT_EQ(port.OutQueueSize, 8192);
    EXPECT_EQ(port.XoffLimit, 4096);
    EXPECT_EQ(port.XonLimit, 6144);
    const TScaleExchange exchange;  // what an exchange starts from
    EXPECT_EQ(exchange.Request.ScaleNumber, 0);
    EXPECT_EQ(exchange.Request.Command, 0);
    EXPECT_EQ(exchange.Request.SubCode, 0);
    EXPECT_EQ(exchange.Request.GoodsNumber, 0);
    EXPECT_TRUE(exchange.Request.HasData);
    EXPECT_EQ(exchange.Record.Length, 0);
    EXPECT_EQ(exchange.Chain, nullptr);
}

}  // namespace
