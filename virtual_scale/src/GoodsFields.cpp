/*
 * Formats the binary main record of a goods entry, and its information lines, as readable text.
 * GoodsFieldsText picks fields at fixed offsets, reading numbers through Le and names through
 * Quoted, which InfoLineText applies to a whole line.
 */
#include "GoodsFields.h"

#include <cstdio>
#include "Utf8Codec.h"

namespace NVirtualScale {

namespace {

// Code page 866, bytes 0x80..0xFF, as Unicode.
constexpr char16_t Cp866High[128] = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B,
    0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439,
    0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C,
    0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x0440, 0x0441,
    0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4,
    0x25A0, 0x00A0};

// Bytes [from, from + width) as a quoted UTF-8 text, without the zeros that pad it.
std::string Quoted(const TBytes& bytes, std::size_t from, std::size_t width) {
    // Zeros are trimmed from the end only, so one between characters stays in the text. An
    // all-zero field stops at `from` and gives an empty pair of quotes.
    std::size_t end = from + width;
    while (end > from && bytes[end - 1] == 0)
        --end;
    std::string out = "\"";
    for (std::size_t i = from; i < end; ++i) {
        const std::uint8_t b = bytes[i];
        if (b == '"' || b == '\\') out += '\\';
        if (b < 0x80)
            out += static_cast<char>(b);
        else
            AppendUtf8(out, Cp866High[b - 0x80]);
    }
    return out + "\"";
}

// Reads `count` bytes with the lowest first, starting from the highest: E2 04 00 becomes 0x0004E2,
// or 1250, which as a price prints as 12.50. More than four bytes would not fit the result.
std::uint32_t Le(const TBytes& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

}  // namespace

std::string GoodsFieldsText(const TBytes& main) {
    // The offsets below are not checked again; the last name ends at 37 + 24 = 61, exactly the
    // required size.
    if (main.size() != GoodsMainSize) return "?";
    const std::uint32_t price = Le(main, 5, 3);
    char priceText[32];
    std::snprintf(priceText, sizeof priceText, "%u.%02u", price / 100, price % 100);
    // Shelf life: with its third byte zero a 16-bit number, else day (byte 2), month, year - 2000.
    char shelf[32];
    // Bytes 0A 00 00 at offsets 10 to 12 give "10", while 25, 12, 31 in decimal give "31.12.2025".
    if (main[12] == 0)
        std::snprintf(shelf, sizeof shelf, "%u", Le(main, 10, 2));
    else
        std::snprintf(shelf, sizeof shelf, "%02u.%02u.%u", main[12], main[11], 2000u + main[10]);
    return "kind=" + std::to_string(main[0]) + " group=" + std::to_string(main[1]) +
           " code=" + std::to_string(Le(main, 2, 3)) + " price=" + priceText + " tare=" + std::to_string(Le(main, 8, 2)) +
           " shelf_life=" + shelf + " name1=" + Quoted(main, 13, 24) + " name2=" + Quoted(main, 37, 24);
}

std::string InfoLineText(const TBytes& line) { return Quoted(line, 0, line.size()); }

}  // namespace NVirtualScale
