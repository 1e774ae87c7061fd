// The text fields with the system's own code-page conversion (OemToCharA / CharToOemA), checked
// against the code page 866 / 1251 table made from Python's codecs.
#include <gtest/gtest.h>
#include <windows.h>
#include <cstring>
#include <string>
#include <vector>
#include "CodePageTable.h"
#include "OemText.h"

namespace {

// The static local loads the table on the first call and keeps it for the whole run, so the loops
// below don't read the file again for each byte.
const TCodePageTable& Table() {
    static const TCodePageTable table = TCodePageTable::Load(BILANCO_TEST_DATA "/cp866_to_cp1251.txt");
    return table;
}

// The one-byte field has no terminator, so its end is known only from the width passed as 1.
std::string OemByteToText(uint8_t oem) {
    const char field[1] = {char(oem)};
    return OemFieldToText(field, 1);
}

// The result is built with an explicit length, so a zero byte comes back as a string of size 1
// holding 0, which the non-zero check below can detect.
std::string AnsiByteToField(uint8_t ansi) {
    char field[1] = {0};
    TextToOemField(std::string(1, char(ansi)), field, 1);
    return std::string(field, 1);
}

}  // namespace

TEST(SystemCodePage, IsRussian) {
    EXPECT_EQ(GetACP(), 1251u);
    EXPECT_EQ(GetOEMCP(), 866u);
    ASSERT_EQ(Table().Count, 204);
}

TEST(SystemCodePage, EveryByteBothCodePagesShare_MapsAsTheOutsideTableSays) {
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int b = 1; b < 256; ++b) {
        const uint8_t oem = uint8_t(b);
        if (Table().Listed(oem)) {
            EXPECT_EQ(OemByteToText(oem), std::string(1, char(Table().OemToAnsi[oem]))) << "OEM byte " << b;
        }
        const uint8_t ansi = uint8_t(b);
        if (Table().ListedAnsi(ansi)) {
            EXPECT_EQ(AnsiByteToField(ansi), std::string(1, char(Table().AnsiToOem[ansi]))) << "ANSI byte " << b;
        }
    }
}

// Of the 255 non-zero bytes on each side the table pairs 204, which leaves 51 without a partner.
// What they turn into is left open; the test asks only that it is not zero and that a second
// conversion gives the same.
TEST(SystemCodePage, BytesWithoutAnEquivalent_BecomeOneStableNonZeroByte) {
    int oemOnly = 0, ansiOnly = 0;
    for (int b = 1; b < 256; ++b) {
        if (!Table().Listed(uint8_t(b))) {
            ++oemOnly;
            const std::string once = OemByteToText(uint8_t(b));
            ASSERT_EQ(once.size(), 1u) << "OEM byte " << b;
            EXPECT_NE(once[0], 0) << "OEM byte " << b;
            EXPECT_EQ(OemByteToText(uint8_t(b)), once) << "OEM byte " << b;
        }
        if (!Table().ListedAnsi(uint8_t(b))) {
            ++ansiOnly;
            const std::string once = AnsiByteToField(uint8_t(b));
            EXPECT_NE(once[0], 0) << "ANSI byte " << b;
            EXPECT_EQ(AnsiByteToField(uint8_t(b)), once) << "ANSI byte " << b;
        }
    }
    EXPECT_EQ(oemOnly, 51);
    EXPECT_EQ(ansiOnly, 51);
}

TEST(SystemCodePage, WholeFieldsConvertAsTheirBytesDo) {
    // Every OEM byte 1..255 in fields of 48: the field's text is the bytes' texts joined.
    for (int start = 1; start < 256; start += 48) {
        char field[48] = {};
        std::string expected;
        for (int i = 0; i < 48 && start + i < 256; ++i) {
            field[i] = char(start + i);
            expected += OemByteToText(uint8_t(start + i));
        }
        EXPECT_EQ(OemFieldToText(field, 48), expected) << start;
    }
}

TEST(SystemCodePage, FieldsOfEveryWidth_GetNothingWrittenPastThem) {
    for (int width : {1, 4, 24, 48}) {
        // One guard byte lies on each side of the field. The text of 60 is longer than the widest
        // field, 48, so it has to be cut at every width, and the filled field has no room left for
        // a terminator.
        std::vector<char> bytes(width + 2, char(0xAA));
        TextToOemField(std::string(60, '\xc6'), bytes.data() + 1, width);  // Ж
        EXPECT_EQ(bytes[0], char(0xAA)) << width;
        EXPECT_EQ(bytes[width + 1], char(0xAA)) << width;
        EXPECT_EQ(std::string(bytes.data() + 1, width), std::string(width, '\x86')) << width;
        EXPECT_EQ(OemFieldToText(bytes.data() + 1, width), std::string(width, '\xc6')) << width;
    }
}
