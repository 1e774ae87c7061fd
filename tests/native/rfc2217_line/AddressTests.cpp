// The network line's pure parts: the address a script writes, and the line errors that the
// server's line-state notifications carry.
#include <gtest/gtest.h>

#include "Rfc2217Address.h"
#include "Rfc2217Line.h"
#include "Rfc2217LineErrors.h"

namespace {

// Host and Port count only in rows with Valid set; in the refused rows they are fillers that no
// check reads.
struct TAddressCase {
    const char* Text;
    bool Valid;
    const char* Host;
    uint16_t Port;
};

// The accepted rows fix the rules: the scheme matches in either case, the host keeps its case, and
// an IPv6 address loses its brackets. Ports run from 1 to 65535 without a leading zero, so 0,
// 65536 and 04001 are refused.
const TAddressCase addressCases[] = {
    {"rfc2217://127.0.0.1:4001", true, "127.0.0.1", 4001},
    {"rfc2217://moxa-3.shop.local:950", true, "moxa-3.shop.local", 950},
    {"RFC2217://Scale:1", true, "Scale", 1},
    {"rfc2217://[::1]:65535", true, "::1", 65535},
    {"rfc2217://[fe80::1:2]:7000", true, "fe80::1:2", 7000},
    {"", false, "", 0},
    {"127.0.0.1:4001", false, "", 0},           // no scheme
    {"telnet://127.0.0.1:4001", false, "", 0},  // another scheme
    {"rfc2217:127.0.0.1:4001", false, "", 0},
    {"rfc2217://:4001", false, "", 0},          // no host
    {"rfc2217://127.0.0.1", false, "", 0},      // no port
    {"rfc2217://127.0.0.1:", false, "", 0},
    {"rfc2217://127.0.0.1:0", false, "", 0},
    {"rfc2217://127.0.0.1:65536", false, "", 0},
    {"rfc2217://127.0.0.1:04001", false, "", 0},
    {"rfc2217://127.0.0.1:40a1", false, "", 0},
    {"rfc2217://127.0.0.1:-1", false, "", 0},
    {"rfc2217://127.0.0.1:4001/", false, "", 0},  // a path
    {"rfc2217://127.0.0.1:4001?x", false, "", 0},
    {"rfc2217://127.0.0.1:4001:5", false, "", 0},
    {"rfc2217://user@127.0.0.1:4001", false, "", 0},
    {"rfc2217:// 127.0.0.1:4001", false, "", 0},
    {"rfc2217://127.0.0.1:4001 ", false, "", 0},
    {"rfc2217://a..b:4001", false, "", 0},
    {"rfc2217://.a:4001", false, "", 0},
    {"rfc2217://-a:4001", false, "", 0},
    {"rfc2217://[::1:4001", false, "", 0},
    {"rfc2217://[::1]4001", false, "", 0},
    {"rfc2217://[]:4001", false, "", 0},
    {"rfc2217://[host]:4001", false, "", 0},
};

// ASSERT_EQ ends the test at the first wrong verdict, so Host and Port are compared only after a
// parse that succeeded as expected.
TEST(Rfc2217AddressTest, AcceptsHostAndPortOnly) {
    for (const TAddressCase& row : addressCases) {
        TRfc2217Address address;
        ASSERT_EQ(ParseRfc2217Address(row.Text, address), row.Valid) << row.Text;
        if (!row.Valid) continue;
        EXPECT_EQ(address.Host, row.Host) << row.Text;
        EXPECT_EQ(address.Port, row.Port) << row.Text;
    }
}

// The three texts lack a port, lack the scheme and carry a path. Each must give a null line and
// rfcBadAddress, the code by which a caller can tell a badly written address from other failures.
TEST(Rfc2217AddressTest, OpenRefusesABadAddressWithoutConnecting) {
    for (const char* text : {"rfc2217://127.0.0.1", "COM1", "rfc2217://127.0.0.1:4001/x"}) {
        TLineResult result;
        EXPECT_EQ(OpenRfc2217Line(text, result), nullptr) << text;
        EXPECT_FALSE(result.Ok) << text;
        EXPECT_EQ(result.SystemError, uint32_t(rfcBadAddress)) << text;
    }
}

// Only the bits 0x02, 0x04 and 0x08 turn into errors. The 0xFF row shows that the remaining bits
// add nothing when they are set together with these three.
TEST(Rfc2217LineStateTest, ErrorBitsBecomeLineErrors) {
    const struct {
        uint8_t State;
        uint32_t Errors;
    } rows[] = {
        {0x00, 0},
        {0x01, 0},  // data ready
        {0x02, sleOverrun},
        {0x04, sleParity},
        {0x08, sleFraming},
        {0x10, 0},  // break
        {0x60, 0},  // the transmit registers empty
        {0xFF, sleOverrun | sleParity | sleFraming},
    };
    // The state is cast to int for the message because a uint8_t would be streamed as a character.
    for (const auto& row : rows) EXPECT_EQ(LineErrorsOfLineState(row.State), row.Errors) << int(row.State);
}

}  // namespace
