/*
 * Builds a whole PNG in memory and then writes it with a single call. Every pixel row gets a
 * filter byte, the rows are wrapped in a zlib stream that stores instead of compressing, and the
 * header, that stream and an end marker are each framed as a chunk behind the PNG signature. Two
 * checksums are at work: Adler-32 closes the zlib stream over the raw rows, and CRC-32 closes each
 * chunk. The file is opened only after all bytes are ready.
 */
#include "PngWriter.h"
#include <algorithm>
#include <cstdio>

namespace {

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
    // Inverted here and again on return, so a previous result can be passed as crc to carry on
    // over more data.
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

uint32_t Adler32(const std::vector<uint8_t>& data) {
    uint32_t a = 1, b = 0;
    for (uint8_t byte : data) {
        // Reducing at every byte keeps both sums below 65536, so they fit the two 16-bit halves of
        // the result.
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& body) {
    PutBigEndian(out, uint32_t(body.size()));
    // The CRC covers the type and the body but not the length, so those two are joined before it
    // is taken.
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    out.insert(out.end(), typed.begin(), typed.end());
    PutBigEndian(out, Crc32(typed.data(), typed.size()));
}

// A zlib stream of stored blocks, each at most 65535 bytes.
std::vector<uint8_t> StoredZlib(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> z{0x78, 0x01};
    size_t at = 0;
    // The body runs once even for empty input, because the stream needs a final block. For 65536
    // bytes it writes a block of 65535 marked 0, then one of 1 byte marked 1.
    do {
        const size_t size = std::min<size_t>(65535, raw.size() - at);
        const bool last = at + size == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(uint8_t(size));
        z.push_back(uint8_t(size >> 8));
        // A stored block repeats its length with all bits inverted, low byte first like the length
        // itself.
        z.push_back(uint8_t(~size));
        z.push_back(uint8_t(~size >> 8));
        z.insert(z.end(), raw.begin() + at, raw.begin() + at + size);
        at += size;
    } while (at < raw.size());
    PutBigEndian(z, Adler32(raw));
    return z;
}

}  // namespace

bool WritePng(const std::string& path, const TRgbImage& image) {
    std::vector<uint8_t> raw;  // each row: filter type 0, then the pixels
    for (int y = 0; y < image.Height; ++y) {
        raw.push_back(0);
        const auto row = image.Rgb.begin() + size_t(y) * image.Width * 3;
        raw.insert(raw.end(), row, row + size_t(image.Width) * 3);
    }
    std::vector<uint8_t> header;
    PutBigEndian(header, uint32_t(image.Width));
    PutBigEndian(header, uint32_t(image.Height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace

    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", StoredZlib(raw));
    PutChunk(png, "IEND", {});

    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    // The close comes first so that it happens after a short write too; buffered bytes may fail
    // only at this point.
    return std::fclose(file) == 0 && written;
}
