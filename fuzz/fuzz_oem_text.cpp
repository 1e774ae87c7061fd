// Fuzzes the text-field conversions with any bytes, any width and three code-page steps: the
// code page 866/1251 table of the tests (tests/data), a hostile one-to-one map that may turn a
// byte into 0, and one that fills the whole 49-byte work buffer. Fields live in heap blocks of
// exactly their width (the address sanitizer sees a byte past them), and a write is also checked
// against guard bytes on both sides.
//
// Input: byte 0 the width, byte 1 the step (and the hostile map's key in byte 2), then the text,
// which is also used as the field's bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include "CodePageTable.h"
#include "OemText.h"

namespace {

#define CHECK(cond)                                                                               \
    do {                                                                                          \
        if (!(cond)) {                                                                            \
            std::fprintf(stderr, "fuzz_oem_text: check failed: %s (line %d)\n", #cond, __LINE__); \
            std::abort();                                                                         \
        }                                                                                         \
    } while (0)

constexpr int WorkSize = 49;  // the work buffer a code-page step is given
constexpr int MaxWidth = 48;

const TCodePageTable& Table() {
    static const TCodePageTable table = TCodePageTable::Load(BILANCO_TEST_DATA "/cp866_to_cp1251.txt");
    return table;
}

// Bytes the table does not list become '?', as the system's best fit gives one non-zero byte.
uint8_t OemToAnsiByte(uint8_t b) { return Table().Listed(b) ? Table().OemToAnsi[b] : uint8_t('?'); }
uint8_t AnsiToOemByte(uint8_t b) { return Table().ListedAnsi(b) ? Table().AnsiToOem[b] : uint8_t('?'); }

void TableOemToAnsi(char* text) {
    for (; *text; ++text)
        *text = char(OemToAnsiByte(uint8_t(*text)));
}

void TableAnsiToOem(char* text) {
    for (; *text; ++text)
        *text = char(AnsiToOemByte(uint8_t(*text)));
}

uint8_t HostileKey = 0;

// One to one, but a byte equal to the key becomes 0 and cuts the text short.
void HostileXor(char* text) {
    for (; *text; ++text)
        *text = char(uint8_t(*text) ^ HostileKey);
}

// Writes every byte of the work buffer, terminator included: the converters must not run on.
void FillWholeBuffer(char* text) {
    for (int i = 0; i < WorkSize; ++i)
        text[i] = char(0x80 | (HostileKey + i));
}

// A heap block of `width` bytes between two guard runs of their own heap blocks' worth.
struct TGuardedField {
    static constexpr int Guard = 16;
    static constexpr uint8_t GuardByte = 0xAA;
    std::unique_ptr<uint8_t[]> Bytes;
    int Width;
    TGuardedField(int width, uint8_t fill) : Bytes(new uint8_t[width + 2 * Guard]), Width(width) {
        std::memset(Bytes.get(), GuardByte, width + 2 * Guard);
        std::memset(Field(), fill, width);
    }
    char* Field() { return reinterpret_cast<char*>(Bytes.get() + Guard); }
    bool GuardsIntact() const {
        for (int i = 0; i < Guard; ++i)
            if (Bytes[i] != GuardByte || Bytes[Guard + Width + i] != GuardByte) return false;
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const int readWidth = 1 + data[0] % 64;         // reads tolerate widths above 48
    const int writeWidth = 1 + data[0] % MaxWidth;  // writes take 1..48
    const int stepKind = data[1] % 3;
    HostileKey = data[2];
    const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);
    TCodePageStep toAnsi = TableOemToAnsi, toOem = TableAnsiToOem;
    if (stepKind == 1) toAnsi = toOem = HostileXor;
    if (stepKind == 2) toAnsi = toOem = FillWholeBuffer;

    // Reading a field: the text's bytes as the field, in a block of exactly its width.
    {
        std::unique_ptr<char[]> field(new char[readWidth]);
        for (int i = 0; i < readWidth; ++i)
            field[i] = i < int(text.size()) ? text[i] : 0;
        const std::string read = OemFieldToText(field.get(), readWidth, toAnsi);
        const int n = readWidth < MaxWidth ? readWidth : MaxWidth;
        CHECK(int(read.size()) <= n);
        CHECK(read.find('\0') == std::string::npos);
        if (stepKind == 0) {
            std::string expected;
            for (int i = 0; i < n && field[i] != 0; ++i)
                expected += char(OemToAnsiByte(uint8_t(field[i])));
            CHECK(read == expected);
            // Back into a field of the same width: the same bytes where every one is listed.
            bool allListed = true;
            for (size_t i = 0; i < expected.size(); ++i)
                allListed = allListed && Table().Listed(uint8_t(field[i]));
            if (allListed && readWidth <= MaxWidth) {
                TGuardedField again(readWidth, 0x55);
                TextToOemField(read, again.Field(), readWidth, toOem);
                CHECK(again.GuardsIntact());
                for (int i = 0; i < readWidth; ++i) {
                    const char want = i < int(expected.size()) ? field[i] : 0;
                    CHECK(again.Field()[i] == want);
                }
            }
        }
    }

    // Writing a field: guards around it, and a bare block of exactly its width.
    {
        TGuardedField guarded(writeWidth, 0x55);
        TextToOemField(text, guarded.Field(), writeWidth, toOem);
        CHECK(guarded.GuardsIntact());
        std::unique_ptr<char[]> bare(new char[writeWidth]);
        std::memset(bare.get(), 0x55, writeWidth);
        TextToOemField(text, bare.get(), writeWidth, toOem);
        CHECK(std::memcmp(bare.get(), guarded.Field(), writeWidth) == 0);

        // Once the text ends, the rest of the field is zero.
        const char* f = guarded.Field();
        int length = 0;
        while (length < writeWidth && f[length] != 0)
            ++length;
        for (int i = length; i < writeWidth; ++i)
            CHECK(f[i] == 0);

        if (stepKind == 0) {
            // The first characters of the text up to a zero character, converted, fill the field.
            std::string expected;
            for (size_t i = 0; i < text.size() && int(expected.size()) < writeWidth && text[i] != 0; ++i)
                expected += char(AnsiToOemByte(uint8_t(text[i])));
            CHECK(length == int(expected.size()));
            CHECK(std::memcmp(f, expected.data(), expected.size()) == 0);

            // And read back: the text's own characters where every one is listed.
            const std::string back = OemFieldToText(f, writeWidth, toAnsi);
            std::string want;
            for (size_t i = 0; i < text.size() && int(want.size()) < writeWidth && text[i] != 0; ++i)
                want += Table().ListedAnsi(uint8_t(text[i])) ? text[i] : '?';
            CHECK(back == want);
        }
    }
    return 0;
}
