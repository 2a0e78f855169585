// Reads a PNG (any kind libpng takes) as 8-bit RGBA for pixel checks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace stepstaff::test {

struct RgbaImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // 4 bytes a pixel, rows top to bottom
  // The pixel as 0xRRGGBB (alpha left out).
  uint32_t rgb(int x, int y) const {
    const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
};

// False with the reason in error when the file cannot be read as a PNG.
bool read_png(const std::string& path, RgbaImage* out, std::string* error = nullptr);

}  // namespace stepstaff::test
