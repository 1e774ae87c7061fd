// A small RGB raster with lines and 5x7 text, saved as a PNG (a palette image when it has at most
// 256 colours; deflate, CRC-32 and Adler-32 computed here): enough for the benchmark's plot
// without any library.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace NBench {

struct TColour {
    std::uint8_t R = 0, G = 0, B = 0;
};

class TRaster {
public:
    TRaster(int width, int height, TColour background);
    int Width() const { return W; }
    int Height() const { return H; }

    void Pixel(int x, int y, TColour colour);
    void FillRect(int x0, int y0, int x1, int y1, TColour colour);
    // A line `thickness` pixels wide; with dash > 0, drawn dash pixels on and dash off.
    void Line(double x0, double y0, double x1, double y1, TColour colour, int thickness = 1, int dash = 0);
    // Text with its top-left corner at (x, y), each font pixel `scale` pixels square.
    void Text(int x, int y, const std::string& text, TColour colour, int scale = 1);
    static int TextWidth(const std::string& text, int scale = 1) { return int(text.size()) * 6 * scale; }

    // The PNG file's bytes (8-bit palette, or RGB beyond 256 colours; no interlace).
    std::vector<std::uint8_t> Png() const;
    bool SavePng(const std::string& path) const;

private:
    int W, H;
    std::vector<std::uint8_t> Rgb;
};

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);
std::uint32_t Adler32(const std::uint8_t* data, std::size_t size);

}  // namespace NBench
