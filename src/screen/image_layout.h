// The layout of a saved image: a 16-bit capacity word, then a 4-byte header
// (width, height) and four bit planes of packed rows, leftmost pixel in bit 7.
#pragma once
#include <cstddef>
#include <cstdint>

namespace stepstaff::image {

constexpr size_t kSizeWordBytes = 2;
constexpr size_t kHeaderBytes = 4;
constexpr int64_t kMaxSide = 0xFFFF;

constexpr int row_bytes(int width) { return (width + 7) / 8; }
constexpr size_t bytes_for(int64_t width, int64_t height) {
  return size_t((width + 7) / 8) * size_t(height) * 4 + kHeaderBytes;
}

// Little-endian, byte by byte: a buffer may start at any address.
inline uint16_t read16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline void write16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

}  // namespace stepstaff::image
