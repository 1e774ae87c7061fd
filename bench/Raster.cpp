/*
 * Holds an RGB picture in memory, draws on it and writes it out as PNG without an image library.
 * Rectangles, lines and text all end in Pixel, which clips, so shapes may run past the edges. Png
 * turns the pixels into palette indices where it can, puts a filter byte before each row,
 * compresses the rows into a zlib stream and wraps that in checksummed chunks. SavePng writes the
 * result to disk.
 */
#include "Raster.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include "Font5x7.h"

namespace NBench {

TRaster::TRaster(int width, int height, TColour background)
    : W(width), H(height), Rgb(std::size_t(width) * std::size_t(height) * 3) {
    FillRect(0, 0, width - 1, height - 1, background);
}

void TRaster::Pixel(int x, int y, TColour colour) {
    if (x < 0 || y < 0 || x >= W || y >= H) return;
    std::uint8_t* p = &Rgb[(std::size_t(y) * std::size_t(W) + std::size_t(x)) * 3];
    p[0] = colour.R;
    p[1] = colour.G;
    p[2] = colour.B;
}

// Both corners are included, so a rectangle from 0 to 9 is ten pixels wide; a second corner before
// the first draws nothing.
void TRaster::FillRect(int x0, int y0, int x1, int y1, TColour colour) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            Pixel(x, y, colour);
}

void TRaster::Line(double x0, double y0, double x1, double y1, TColour colour, int thickness, int dash) {
    const double length = std::hypot(x1 - x0, y1 - y0);
    // Two samples per pixel of length leave no gaps on a slope. The minimum of one step avoids
    // dividing by zero when both ends coincide, and still draws a dot.
    const int steps = std::max(1, int(std::ceil(length * 2)));
    // An even thickness leans right and down: 2 covers x and x + 1, while 3 covers x - 1 to x + 1.
    const int half = (thickness - 1) / 2;
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        // Distance along the line is cut into pieces of `dash` pixels and the odd ones are
        // skipped: with 8, pixels 0 to 8 are drawn and 8 to 16 left blank.
        if (dash > 0 && int(t * length / dash) % 2 == 1) continue;
        const int x = int(std::lround(x0 + (x1 - x0) * t));
        const int y = int(std::lround(y0 + (y1 - y0) * t));
        FillRect(x - half, y - half, x - half + thickness - 1, y - half + thickness - 1, colour);
    }
}

void TRaster::Text(int x, int y, const std::string& text, TColour colour, int scale) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::uint8_t* rows = Glyph5x7(text[i]);
        // A glyph is five columns wide and the sixth is the gap, so at scale 2 characters stand 12
        // pixels apart.
        const int left = x + int(i) * 6 * scale;
        // Bit 0x10 of a row byte is the leftmost column, and each set bit becomes a square of
        // scale by scale pixels.
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 5; ++column)
                if (rows[row] & (0x10 >> column))
                    FillRect(left + column * scale, y + row * scale, left + column * scale + scale - 1,
                             y + row * scale + scale - 1, colour);
    }
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc) {
    // Built on the first call and kept; entry n is the effect of shifting byte n through the
    // reflected polynomial.
    static const auto table = [] {
        std::vector<std::uint32_t> t(256);
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // Inverting on entry and again on return lets a caller pass an earlier result as `crc` and
    // continue over the next block.
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

std::uint32_t Adler32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t a = 1, b = 0;
    for (std::size_t i = 0; i < size; ++i) {
        // Reducing at each byte keeps both sums below 65521, so they cannot overflow and each fits
        // its 16-bit half of the result.
        a = (a + data[i]) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

namespace {

void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(std::uint8_t(value >> shift));
}

void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& body) {
    // The length counts the body alone, while the checksum also covers the type, hence `start` is
    // taken after the length. An empty body still gets a checksum over its four type bytes.
    PutBig32(out, std::uint32_t(body.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    PutBig32(out, Crc32(&out[start], out.size() - start));
}

// Deflate with the fixed Huffman codes (RFC 1951, 3.2.6) and only the matches a plot is made of:
// runs of one byte (distance 1) and repeats of the row above (distance `stride`). Small, exact,
// and enough to make an image of flat colours a few tens of kilobytes.
class TFixedDeflate {
public:
    explicit TFixedDeflate(std::vector<std::uint8_t>& out) : Out(out) {}

    // Works greedily: at each position it takes the longer of the two candidate matches, or emits
    // one literal byte. `stride` must be the full length of a row in `data`, or the second
    // candidate would compare different columns.
    void Compress(const std::vector<std::uint8_t>& data, std::size_t stride) {
        Bits(1, 1);  // the last block
        Bits(1, 2);  // fixed Huffman codes
        for (std::size_t at = 0; at < data.size();) {
            std::size_t bestLength = 0, bestDistance = 0;
            for (std::size_t distance : {std::size_t(1), stride}) {
                // A match may not reach back before the start of the data or beyond the 32768-byte
                // window of deflate.
                if (distance == 0 || distance > at || distance > 32768) continue;
                std::size_t length = 0;
                // The source may overlap the bytes being matched: at distance 1 a single byte can
                // supply a run of 258, since the decoder copies byte by byte.
                while (length < 258 && at + length < data.size() && data[at + length] == data[at + length - distance])
                    ++length;
                // On a tie the first candidate, distance 1, stays; its code needs no extra bits.
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = distance;
                }
            }
            // Three is the shortest length deflate can express.
            if (bestLength >= 3) {
                Match(bestLength, bestDistance);
                at += bestLength;
            } else {
                Symbol(data[at++]);
            }
        }
        // Symbol 256 ends the block; the last partial byte is then flushed with its unused high
        // bits zero.
        Symbol(256);
        if (Count > 0) Out.push_back(std::uint8_t(Buffer));
    }

private:
    // `count` bits of `value`, least significant first, as deflate packs them.
    void Bits(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            Buffer |= ((value >> i) & 1) << Count;
            if (++Count == 8) {
                Out.push_back(std::uint8_t(Buffer));
                Buffer = 0;
                Count = 0;
            }
        }
    }
    // A Huffman code goes most significant bit first.
    void Code(std::uint32_t code, int length) {
        // Bits fills each byte from the low end, so a Huffman code is passed one bit at a time,
        // top bit first.
        for (int i = length - 1; i >= 0; --i)
            Bits((code >> i) & 1, 1);
    }
    void Symbol(int symbol) {
        // Each range starts from its own first code: byte 200 becomes 0x190 + 56 = 0x1C8 in nine
        // bits, and symbol 256 becomes seven zero bits.
        if (symbol < 144)
            Code(0x30 + symbol, 8);
        else if (symbol < 256)
            Code(0x190 + symbol - 144, 9);
        else if (symbol < 280)
            Code(symbol - 256, 7);
        else
            Code(0xC0 + symbol - 280, 8);
    }
    void Match(std::size_t length, std::size_t distance) {
        static const int lengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                         31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static const int lengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                          2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        static const int distanceBase[] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                           33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                           1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
        static const int distanceExtra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                            6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
        // Searching from the top finds the largest base not above the length. Length 20 stops at
        // base 19, index 12: symbol 269, then 1 in two extra bits. Length 258 takes the last
        // entry, which has none.
        int l = 28;
        while (lengthBase[l] > int(length))
            --l;
        Symbol(257 + l);
        Bits(std::uint32_t(int(length) - lengthBase[l]), lengthExtra[l]);
        // Same search for the distance: a row of 900 indices plus its filter byte is 901, which
        // stops at base 769, index 19, and leaves 132 for eight extra bits.
        int d = 29;
        while (distanceBase[d] > int(distance))
            --d;
        Code(std::uint32_t(d), 5);
        Bits(std::uint32_t(int(distance) - distanceBase[d]), distanceExtra[d]);
    }

    std::vector<std::uint8_t>& Out;
    std::uint32_t Buffer = 0;
    int Count = 0;
};

}  // namespace

std::vector<std::uint8_t> TRaster::Png() const {
    // A palette when the picture has at most 256 colours (a plot has a handful): one byte a pixel.
    std::vector<std::uint32_t> palette;
    std::vector<std::uint8_t> indices;
    indices.reserve(std::size_t(W) * std::size_t(H));
    bool indexed = true;
    for (std::size_t p = 0; indexed && p + 2 < Rgb.size(); p += 3) {
        const std::uint32_t colour = std::uint32_t(Rgb[p]) << 16 | std::uint32_t(Rgb[p + 1]) << 8 | Rgb[p + 2];
        auto found = std::find(palette.begin(), palette.end(), colour);
        if (found == palette.end()) {
            // The 257th colour ends the attempt: the loop stops and the RGB bytes are used
            // instead, so the unfinished indices are never read.
            if (palette.size() == 256) indexed = false;
            palette.push_back(colour);
            found = palette.end() - 1;
        }
        // The index fits one byte as long as the palette has at most 256 entries.
        indices.push_back(std::uint8_t(found - palette.begin()));
    }
    // Scan lines, each after filter byte 0 (none).
    const std::size_t rowBytes = std::size_t(W) * (indexed ? 1 : 3);
    const std::uint8_t* pixels = indexed ? indices.data() : Rgb.data();
    std::vector<std::uint8_t> raw;
    raw.reserve(std::size_t(H) * (rowBytes + 1));
    for (int y = 0; y < H; ++y) {
        raw.push_back(0);
        const std::uint8_t* row = pixels + std::size_t(y) * rowBytes;
        raw.insert(raw.end(), row, row + rowBytes);
    }
    // Two header bytes of a zlib stream; the Adler checksum that closes it is taken over the
    // uncompressed rows.
    std::vector<std::uint8_t> zlib = {0x78, 0x01};
    // The stride includes the filter byte, so each byte is compared with the same column of the
    // row above.
    TFixedDeflate(zlib).Compress(raw, rowBytes + 1);
    PutBig32(zlib, Adler32(raw.data(), raw.size()));

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    PutBig32(header, std::uint32_t(W));
    PutBig32(header, std::uint32_t(H));
    // 8 bits, palette or RGB, deflate, no filter choice, no interlace.
    header.insert(header.end(), {8, std::uint8_t(indexed ? 3 : 2), 0, 0, 0});
    PutChunk(png, "IHDR", header);
    if (indexed) {
        std::vector<std::uint8_t> entries;
        for (std::uint32_t colour : palette)
            entries.insert(entries.end(),
                           {std::uint8_t(colour >> 16), std::uint8_t(colour >> 8), std::uint8_t(colour)});
        // The palette has to come before the image data that refers to it.
        PutChunk(png, "PLTE", entries);
    }
    PutChunk(png, "IDAT", zlib);
    PutChunk(png, "IEND", {});
    return png;
}

bool TRaster::SavePng(const std::string& path) const {
    const std::vector<std::uint8_t> bytes = Png();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The close stands first so that it runs even after a short write, and its result counts
    // because buffered bytes may reach the disk only then.
    return std::fclose(file) == 0 && ok;
}

}  // namespace NBench
