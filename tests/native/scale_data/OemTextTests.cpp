// Text fields with the code-page step taken from the table made outside the component.
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include "CodePageTable.h"
#include "OemText.h"

namespace {

// Loads the table on the first call and keeps that one copy for the rest of the run. If the file
// can't be opened, the table stays empty with Count 0, which the count check in the CodePageTable
// test shows.
const TCodePageTable& Table() {
    static const TCodePageTable table = TCodePageTable::Load(BILANCO_TEST_DATA "/cp866_to_cp1251.txt");
    return table;
}

// Bytes the table does not list become '?', as a stand-in for the system's best fit.
void TableOemToAnsi(char* text) {
    // Works in place, one byte for one, up to the terminating zero. Since '?' stands in for a
    // missing entry, the 0 that marks it never lands in the text and cuts it short.
    for (; *text; ++text) {
        // The unsigned cast matters where char is signed: 0x8F would be -113 and index far outside
        // the 256 entries.
        const uint8_t b = uint8_t(*text);
        *text = Table().Listed(b) ? char(Table().OemToAnsi[b]) : '?';
    }
}

void TableAnsiToOem(char* text) {
    for (; *text; ++text) {
        const uint8_t b = uint8_t(*text);
        *text = Table().ListedAnsi(b) ? char(Table().AnsiToOem[b]) : '?';
    }
}

// `width` is passed apart from the vector's size, so the vector must hold at least that many bytes
// and may hold more.
std::string ReadField(const std::vector<char>& field, int width) {
    return OemFieldToText(field.data(), width, TableOemToAnsi);
}

// A field of `width` bytes between two guard runs, to see that nothing outside it changes.
struct TGuardedField {
    static constexpr int Guard = 8;
    static constexpr char GuardByte = char(0xAA);
    std::vector<char> Bytes;
    int Width;
    // Everything starts as guard bytes, then the middle gets `fill`. Width 4 gives 20 bytes: 8
    // guards, 4 of 0x55, 8 guards. As 0x55 is neither zero nor the guard byte, a field byte that a
    // write skipped stays visible.
    explicit TGuardedField(int width, char fill = char(0x55)) : Bytes(width + 2 * Guard, GuardByte), Width(width) {
        std::memset(Field(), fill, width);
    }
    char* Field() { return Bytes.data() + Guard; }
    bool GuardsIntact() const {
        for (int i = 0; i < Guard; ++i)
            if (Bytes[i] != GuardByte || Bytes[Guard + Width + i] != GuardByte) return false;
        return true;
    }
    std::string FieldBytes() const { return std::string(Bytes.data() + Guard, Width); }
};

}  // namespace

// Loading counts lines, while the reverse loop counts distinct ANSI bytes. Two OEM bytes sharing
// an ANSI byte would overwrite one reverse entry and leave fewer than 204, so equal counts show
// that the mapping can be undone.
TEST(CodePageTable, ListsTheBytesBothCodePagesShareOneToOne) {
    ASSERT_EQ(Table().Count, 204);
    int reverse = 0;
    for (int b = 1; b < 256; ++b)
        if (Table().ListedAnsi(uint8_t(b))) ++reverse;
    EXPECT_EQ(reverse, 204);
    EXPECT_EQ(Table().OemToAnsi[0x80], 0xC0);  // А
    EXPECT_EQ(Table().OemToAnsi[0xF0], 0xA8);  // Ё
    EXPECT_EQ(Table().OemToAnsi['A'], 'A');
}

TEST(OemText, EveryListedOemByteReadsAsItsAnsiByteAndWritesBack) {
    std::vector<uint8_t> listed;
    for (int b = 1; b < 256; ++b)
        if (Table().Listed(uint8_t(b))) listed.push_back(uint8_t(b));
    // The 204 listed bytes go through in fields of 48: four full ones, then one with 12 bytes and
    // 36 zeros, so both a field without a terminator and a padded one are covered.
    for (size_t start = 0; start < listed.size(); start += 48) {
        const size_t n = std::min<size_t>(48, listed.size() - start);
        std::vector<char> field(48, 0);
        std::string expected;
        for (size_t i = 0; i < n; ++i) {
            field[i] = char(listed[start + i]);
            expected += char(Table().OemToAnsi[listed[start + i]]);
        }
        const std::string text = ReadField(field, 48);
        EXPECT_EQ(text, expected) << "OEM bytes from " << int(listed[start]);

        // Starts as 0x55 rather than zero, so the comparison with `field` also proves that the
        // write zeroed the tail of the short last field.
        std::vector<char> back(48, char(0x55));
        TextToOemField(text, back.data(), 48, TableAnsiToOem);
        EXPECT_EQ(back, field) << "OEM bytes from " << int(listed[start]);
    }
}

TEST(OemText, FieldReadsUpToFirstZeroOrWidth) {
    struct TCase {
        const char* Label;
        std::string Field;
        int Width;
        std::string Text;
    };
    const std::string full24(24, 'N');
    const TCase cases[] = {
        {"three characters then zeros", std::string("ABC") + std::string(21, '\0'), 24, "ABC"},
        {"name with no zero byte", full24, 24, full24},
        {"mark text with no zero byte", "WXYZ", 4, "WXYZ"},
        {"zero in the middle ends the text", std::string("AB\0CD", 5) + std::string(19, 'E'), 24, "AB"},
        {"empty field", std::string(24, '\0'), 24, ""},
        {"information line of 48", std::string(48, 'L'), 48, std::string(48, 'L')},
        {"Cyrillic in OEM", "\x8f\xe0\xa8\xa2\xa5\xe2", 24, "\xcf\xf0\xe8\xe2\xe5\xf2"},  // Привет
        {"width 1", "QR", 1, "Q"},
    };
    for (const TCase& c : cases) {
        std::vector<char> field(c.Field.begin(), c.Field.end());
        // Pads short rows with zeros up to the width but never trims: "QR" with width 1 keeps its
        // R, which the read must leave out.
        field.resize(std::max<size_t>(field.size(), size_t(c.Width)), '\0');
        EXPECT_EQ(ReadField(field, c.Width), c.Text) << c.Label;
    }
}

TEST(OemText, ReadNeverLooksPastWidth) {
    // The field is followed by non-zero bytes that must not join the text.
    for (int width : {1, 4, 24, 48}) {
        // Sixteen 'x' bytes follow the field with no zero between, so reading one byte too far at
        // width 4 would give "AAAAx".
        std::vector<char> bytes(width + 16, 'x');
        std::memset(bytes.data(), 'A', width);
        EXPECT_EQ(ReadField(bytes, width), std::string(width, 'A')) << width;
    }
}

TEST(OemText, WriteCutsAtFieldWidthAndTouchesNothingOutside) {
    struct TCase {
        const char* Label;
        int Width;
        std::string Text;
        // Holds the padding too: "AB", a zero and "CD" must give "AB" and 22 zeros, with nothing
        // of "CD" left behind the terminator.
        std::string Field;  // expected field bytes, width long
    };
    const TCase cases[] = {
        {"exactly 24 fills without zero", 24, std::string(24, 'K'), std::string(24, 'K')},
        {"30 keeps its first 24", 24, std::string(24, 'a') + "BCDEFG", std::string(24, 'a')},
        {"empty zeroes the field", 24, "", std::string(24, '\0')},
        {"short is zero padded", 24, "ABC", std::string("ABC") + std::string(21, '\0')},
        {"mark text of 4", 4, "1234", "1234"},
        {"mark text cut to 4", 4, "123456", "1234"},
        {"zero character ends the text", 24, std::string("AB\0CD", 5), std::string("AB") + std::string(22, '\0')},
        {"Cyrillic to OEM", 4, "\xcf\xf0\xe8\xe2\xe5\xf2", "\x8f\xe0\xa8\xa2"},
        {"information line of 48", 48, std::string(60, 'i'), std::string(48, 'i')},
        {"width 1", 1, "xyz", "x"},
    };
    for (const TCase& c : cases) {
        TGuardedField f(c.Width);
        TextToOemField(c.Text, f.Field(), c.Width, TableAnsiToOem);
        EXPECT_EQ(f.FieldBytes(), c.Field) << c.Label;
        EXPECT_TRUE(f.GuardsIntact()) << c.Label;
    }
}

TEST(OemText, RandomTextsAndFieldsKeepTheirBounds) {
    // The fixed seed gives the same sequence in each run, so the round number printed on a failure
    // is enough to reproduce it.
    std::mt19937 random(866);
    for (int round = 0; round < 5000; ++round) {
        const int width = 1 + int(random() % 48);
        // Lengths run from 0 to 79 against widths of 1 to 48, so texts both shorter and longer
        // than the field occur. Their bytes may be zero or unlisted, which is why only the bounds
        // are checked below and not the text itself.
        std::string text(random() % 80, '\0');
        for (char& c : text)
            c = char(random() % 256);
        TGuardedField f(width);
        TextToOemField(text, f.Field(), width, TableAnsiToOem);
        ASSERT_TRUE(f.GuardsIntact()) << round;
        const std::string read = OemFieldToText(f.Field(), width, TableOemToAnsi);
        ASSERT_LE(read.size(), size_t(width)) << round;
        ASSERT_EQ(read.find('\0'), std::string::npos) << round;
        // Checked again because the read is handed a pointer into the same buffer and must not
        // write past the field either.
        ASSERT_TRUE(f.GuardsIntact()) << round;
    }
}
