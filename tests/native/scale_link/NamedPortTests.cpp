// A port named in text, as ОткрытьПорт and scalectl take it: which texts name a COM port or a
// network port, and which are left to the number conversion they always had.
#include <gtest/gtest.h>
#include "NamedPort.h"

namespace {

struct TNameRow {
    const char* Text;
    int32_t Com;   // ComNumberOf
    bool Network;  // IsNetworkName
};

const TNameRow Rows[] = {
    {"COM1", 1, false},           {"com12", 12, false},          {"Com99999", 99999, false},
    {"COM0", 0, false},           {"COM012", 0, false},          {"COM", 0, false},
    {"COM1a", 0, false},          {"COM-1", 0, false},           {"COM123456", 0, false},
    {" COM1", 0, false},          {"5", 0, false},               {"12,5", 0, false},
    {"rfc2217://host:1", 0, true}, {"RFC2217://[::1]:7000", 0, true}, {"rfc2217:/host:1", 0, false},
    {"telnet://host:1", 0, false}, {"", 0, false},
};

TEST(NamedPort, TextsThatNameAPort_AndTheRestStayNumbers) {
    for (const TNameRow& row : Rows) {
        SCOPED_TRACE(row.Text);
        EXPECT_EQ(ComNumberOf(row.Text), row.Com);
        EXPECT_EQ(IsNetworkName(row.Text), row.Network);
        EXPECT_EQ(IsPortName(row.Text), row.Com != 0 || row.Network);
    }
}

}  // namespace
