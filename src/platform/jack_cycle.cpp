#include "platform/jack_cycle.h"

#include <cmath>

namespace stepstaff::platform {

int64_t due_frame(const CycleClock& c, uint64_t sent_us) {
  // After an xrun the server's clock model runs behind the system clock and
  // catches up over seconds; output due "ahead" of it then waits with every
  // client's. A stamp further ahead than this is a fault, not that.
  constexpr int64_t kMaxWaitUs = 1'000'000;
  const auto frames = static_cast<int64_t>(c.frames);
  const auto period_us = static_cast<int64_t>(c.next_us - c.start_us);
  if (frames <= 0 || period_us <= 0 || period_us > kMaxWaitUs) return 0;  // no usable timing
  const auto since_start = static_cast<int64_t>(sent_us - c.start_us);
  if (since_start < -period_us || since_start >= kMaxWaitUs) return 0;
  const int64_t due = frames + std::llround(static_cast<double>(since_start) * frames / period_us);
  return due < 0 ? 0 : due;
}

}  // namespace stepstaff::platform
