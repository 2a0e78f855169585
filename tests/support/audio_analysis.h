// Listening to a rendered WAV file in tests: its samples, the power at one
// frequency (Goertzel, Hann-windowed), the strongest frequency near one,
// onsets and levels.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace stepstaff::test {

struct Audio {
  int rate = 0;
  std::vector<float> left, right;  // in [-1, 1]
  bool ok() const { return rate > 0; }
};

// A 16-bit PCM stereo WAV file; rate 0 when it cannot be read.
Audio read_wav(const std::string& path);

// Power at freq over len samples from start.
double tone_power(const std::vector<float>& x, int rate, size_t start, size_t len, double freq);
// The frequency of most power between lo and hi, in steps of step Hz.
double strongest_between(const std::vector<float>& x, int rate, size_t start, size_t len, double lo,
                         double hi, double step);
// The first sample at or after from whose magnitude reaches level; -1 if none.
long first_above(const std::vector<float>& x, size_t from, float level);
// The largest magnitude of a stretch, in dB below full scale (-inf for silence).
double peak_dbfs(const std::vector<float>& x, size_t start, size_t len);

}  // namespace stepstaff::test
