#include "platform/jack_cycle.h"

#include <cmath>

namespace stepstaff::platform {

int64_t due_frame(const CycleClock& c, uint64_t sent_us) {
  const auto frames = static_cast<int64_t>(c.frames);
  const auto period_us = static_cast<int64_t>(c.next_us - c.start_us);
  if (frames <= 0 || period_us <= 0 || period_us > 10'000'000) return 0;  // no usable timing
  const auto since_start = static_cast<int64_t>(sent_us - c.start_us);
  // Far outside any period (a clock fault): at once, without the arithmetic.
  if (since_start < -period_us * 4 || since_start >= period_us * 2) return 0;
  const int64_t due = frames + std::llround(static_cast<double>(since_start) * frames / period_us);
  if (due < 0 || due >= 2 * frames) return 0;
  return due;
}

}  // namespace stepstaff::platform
