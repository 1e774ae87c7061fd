/*
 * Plays the host's side of one exchange, sending each part only after the previous one is
 * acknowledged. RunExchange takes every answer through ReadBytes, and line errors are non-fatal
 * test failures, so the bytes received so far still reach the caller.
 */
#include "LineExchange.h"

#include <gtest/gtest.h>

namespace NRfc2217Test {

TBytes ReadBytes(ISerialLine& line, size_t count) {
    TBytes got(count);
    uint32_t came = 0;
    const TLineResult read = line.Read(got.data(), uint32_t(count), AnswerMs, AnswerMs, came);
    EXPECT_TRUE(read) << "error " << read.SystemError;
    got.resize(read ? came : 0);
    return got;
}

TBytes RunExchange(ISerialLine& line, uint8_t address, uint8_t command, const TBytes& header, const TBytes& record,
                   size_t readLength) {
    TBytes received;
    // Stores the byte before judging it, so a wrong answer also shows in the result.
    auto expect = [&](uint8_t value) {
        const TBytes got = ReadBytes(line, 1);
        received.insert(received.end(), got.begin(), got.end());
        return got.size() == 1 && got[0] == value;
    };
    auto write = [&](const TBytes& bytes) { EXPECT_TRUE(line.Write(bytes.data(), uint32_t(bytes.size()))); };
    EXPECT_TRUE(line.SetParity(TSerialParity::Mark));
    write({address});
    if (!expect(0x77)) return received;
    EXPECT_TRUE(line.SetParity(TSerialParity::Space));
    write({command});
    if (!expect(0x01)) return received;
    if (!header.empty()) {
        write(header);
        if (!expect(0x01)) return received;
    }
    if (!record.empty()) write(record);
    const TBytes data = ReadBytes(line, readLength);
    received.insert(received.end(), data.begin(), data.end());
    // After a short record the end byte is not awaited. The verdict is unused because the byte
    // itself is in the result.
    if (data.size() == readLength) expect(0x10);
    return received;
}

}  // namespace NRfc2217Test
