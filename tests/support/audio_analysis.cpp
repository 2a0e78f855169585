#include "support/audio_analysis.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

namespace stepstaff::test {

namespace {
uint32_t get32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(b[at + size_t(i)]);
  return v;
}
uint16_t get16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }
}  // namespace

Audio read_wav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Audio a;
  if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 8, "WAVEfmt ") != 0) return a;
  if (get16(b, 20) != 1 || get16(b, 22) != 2 || get16(b, 34) != 16 || b.compare(36, 4, "data") != 0) return a;
  const size_t frames = std::min<size_t>(get32(b, 40), b.size() - 44) / 4;
  for (size_t i = 0; i < frames; ++i) {
    a.left.push_back(float(int16_t(get16(b, 44 + 4 * i))) / 32768.0f);
    a.right.push_back(float(int16_t(get16(b, 46 + 4 * i))) / 32768.0f);
  }
  a.rate = int(get32(b, 24));
  return a;
}

double tone_power(const std::vector<float>& x, int rate, size_t start, size_t len, double freq) {
  if (start >= x.size()) return 0;
  len = std::min(len, x.size() - start);
  const double w = 2 * M_PI * freq / rate, coeff = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (size_t i = 0; i < len; ++i) {
    const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(len));
    const double s0 = x[start + i] * hann + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return (s1 * s1 + s2 * s2 - coeff * s1 * s2) / (double(len) * double(len));
}

double strongest_between(const std::vector<float>& x, int rate, size_t start, size_t len, double lo,
                         double hi, double step) {
  double best = lo, best_power = -1;
  for (double f = lo; f <= hi; f += step) {
    const double p = tone_power(x, rate, start, len, f);
    if (p > best_power) {
      best_power = p;
      best = f;
    }
  }
  return best;
}

long first_above(const std::vector<float>& x, size_t from, float level) {
  for (size_t i = from; i < x.size(); ++i)
    if (std::fabs(x[i]) >= level) return long(i);
  return -1;
}

double peak_dbfs(const std::vector<float>& x, size_t start, size_t len) {
  float peak = 0;
  for (size_t i = start; i < std::min(x.size(), start + len); ++i) peak = std::max(peak, std::fabs(x[i]));
  return peak > 0 ? 20 * std::log10(peak) : -std::numeric_limits<double>::infinity();
}

}  // namespace stepstaff::test
