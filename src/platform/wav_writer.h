// A 16-bit stereo PCM WAV file written as its samples come.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace stepstaff::platform {

class WavWriter {
 public:
  // False, with the reason in error, when the file cannot be made.
  bool open(const std::string& path, int rate, std::string* error);
  // Samples in [-1, 1], clipped; each channel has frames of them.
  void write(const float* left, const float* right, int frames);
  // Puts the sizes into the header and closes; false on a write error.
  bool close(std::string* error);
  ~WavWriter();

 private:
  std::FILE* f_ = nullptr;
  std::string path_;
  int rate_ = 0;
  uint64_t frames_ = 0;
  bool failed_ = false;
};

}  // namespace stepstaff::platform
