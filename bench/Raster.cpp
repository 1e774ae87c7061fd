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

void TRaster::FillRect(int x0, int y0, int x1, int y1, TColour colour) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) Pixel(x, y, colour);
}

void TRaster::Line(double x0, double y0, double x1, double y1, TColour colour, int thickness, int dash) {
    const double length = std::hypot(x1 - x0, y1 - y0);
    const int steps = std::max(1, int(std::ceil(length * 2)));
    const int half = (thickness - 1) / 2;
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        if (dash > 0 && int(t * length / dash) % 2 == 1) continue;
        const int x = int(std::lround(x0 + (x1 - x0) * t));
        const int y = int(std::lround(y0 + (y1 - y0) * t));
        FillRect(x - half, y - half, x - half + thickness - 1, y - half + thickness - 1, colour);
    }
}

void TRaster::Text(int x, int y, const std::string& text, TColour colour, int scale) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::uint8_t* rows = Glyph5x7(text[i]);
        const int left = x + int(i) * 6 * scale;
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 5; ++column)
                if (rows[row] & (0x10 >> column))
                    FillRect(left + column * scale, y + row * scale, left + column * scale + scale - 1,
                             y + row * scale + scale - 1, colour);
    }
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc) {
    static const auto table = [] {
        std::vector<std::uint32_t> t(256);
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

std::uint32_t Adler32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t a = 1, b = 0;
    for (std::size_t i = 0; i < size; ++i) {
        a = (a + data[i]) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

namespace {

void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(value >> shift));
}

void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& body) {
    PutBig32(out, std::uint32_t(body.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    PutBig32(out, Crc32(&out[start], out.size() - start));
}

}  // namespace

std::vector<std::uint8_t> TRaster::Png() const {
    // Scan lines, each after filter byte 0 (none).
    std::vector<std::uint8_t> raw;
    raw.reserve(std::size_t(H) * (std::size_t(W) * 3 + 1));
    for (int y = 0; y < H; ++y) {
        raw.push_back(0);
        const std::uint8_t* row = &Rgb[std::size_t(y) * std::size_t(W) * 3];
        raw.insert(raw.end(), row, row + std::size_t(W) * 3);
    }
    // A zlib stream of stored (uncompressed) deflate blocks of at most 65535 bytes.
    std::vector<std::uint8_t> zlib = {0x78, 0x01};
    for (std::size_t at = 0; at < raw.size() || raw.empty();) {
        const std::size_t length = std::min<std::size_t>(65535, raw.size() - at);
        const bool last = at + length == raw.size();
        zlib.push_back(last ? 1 : 0);
        zlib.push_back(std::uint8_t(length & 0xFF));
        zlib.push_back(std::uint8_t(length >> 8));
        zlib.push_back(std::uint8_t(~length & 0xFF));
        zlib.push_back(std::uint8_t((~length >> 8) & 0xFF));
        zlib.insert(zlib.end(), raw.begin() + std::ptrdiff_t(at), raw.begin() + std::ptrdiff_t(at + length));
        at += length;
        if (last) break;
    }
    PutBig32(zlib, Adler32(raw.data(), raw.size()));

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    PutBig32(header, std::uint32_t(W));
    PutBig32(header, std::uint32_t(H));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter choice, no interlace
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", zlib);
    PutChunk(png, "IEND", {});
    return png;
}

bool TRaster::SavePng(const std::string& path) const {
    const std::vector<std::uint8_t> bytes = Png();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

}  // namespace NBench
