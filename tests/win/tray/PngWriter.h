// A minimal PNG writer: 8-bit RGB, stored (uncompressed) deflate blocks. Enough for small
// pictures of an icon; no compression library needed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TRgbImage {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Rgb;  // Width * Height * 3 bytes, top row first
};

// Writes the image to path; false if the file cannot be written.
bool WritePng(const std::string& path, const TRgbImage& image);
