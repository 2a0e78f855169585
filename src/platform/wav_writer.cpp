#include "platform/wav_writer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

namespace stepstaff::platform {

namespace {
void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

void header(uint8_t* h, int rate, uint32_t data_bytes) {
  std::memcpy(h, "RIFF", 4);
  put32(h + 4, 36 + data_bytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put32(h + 16, 16);
  put16(h + 20, 1);  // PCM
  put16(h + 22, 2);
  put32(h + 24, uint32_t(rate));
  put32(h + 28, uint32_t(rate) * 4);
  put16(h + 32, 4);
  put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  put32(h + 40, data_bytes);
}

int16_t sample(float v) { return int16_t(std::lrint(std::clamp(v, -1.0f, 1.0f) * 32767.0f)); }
}  // namespace

bool WavWriter::open(const std::string& path, int rate, std::string* error) {
  path_ = path;
  f_ = std::fopen(path.c_str(), "wb");
  uint8_t h[44];
  header(h, rate, 0);
  if (!f_ || std::fwrite(h, 1, sizeof h, f_) != sizeof h) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  rate_ = rate;
  return true;
}

void WavWriter::write(const float* left, const float* right, int frames) {
  if (!f_ || frames <= 0) return;
  std::vector<uint8_t> bytes(size_t(frames) * 4);
  for (int i = 0; i < frames; ++i) {
    put16(&bytes[size_t(i) * 4], uint16_t(sample(left[i])));
    put16(&bytes[size_t(i) * 4 + 2], uint16_t(sample(right[i])));
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), f_) != bytes.size()) failed_ = true;
  frames_ += uint64_t(frames);
}

bool WavWriter::close(std::string* error) {
  if (!f_) return false;
  uint8_t h[44];
  header(h, rate_, uint32_t(std::min<uint64_t>(frames_ * 4, 0xFFFFFFD0u)));
  if (std::fseek(f_, 0, SEEK_SET) != 0 || std::fwrite(h, 1, sizeof h, f_) != sizeof h) failed_ = true;
  if (std::fclose(f_) != 0) failed_ = true;
  f_ = nullptr;
  if (failed_) *error = "cannot write " + path_ + ": " + std::strerror(errno);
  return !failed_;
}

WavWriter::~WavWriter() {
  if (f_) std::fclose(f_);
}

}  // namespace stepstaff::platform
