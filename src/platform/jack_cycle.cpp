#include "platform/jack_cycle.h"

#include <algorithm>
#include <cmath>

namespace stepstaff::platform {

namespace {
constexpr int64_t kSecondUs = 1'000'000;
}  // namespace

CycleClock callback_clock(uint32_t first_frame, uint64_t start_us, uint64_t next_us, uint32_t frames,
                          uint64_t now_us) {
  const uint64_t begun = std::min(start_us, now_us);
  return {first_frame, begun, begun + (next_us - start_us), frames};
}

uint32_t frame_at(const CycleClock& c, uint64_t t_us) {
  const auto period_us = static_cast<int64_t>(c.next_us - c.start_us);
  const auto since = static_cast<int64_t>(t_us - c.start_us);
  if (c.frames == 0 || period_us <= 0 || period_us > kSecondUs || since < -kSecondUs || since > kSecondUs)
    return c.first_frame + c.frames;
  const double frames = static_cast<double>(since) * c.frames / static_cast<double>(period_us);
  return c.first_frame + static_cast<uint32_t>(static_cast<int32_t>(std::lround(frames)));
}

int64_t place_in_period(uint32_t due, const CycleClock& c, uint32_t max_wait) {
  // The frame clock is 32 bits and wraps: only the difference counts.
  const int64_t at = static_cast<int32_t>(due - c.first_frame);
  if (at < 0 || at > static_cast<int64_t>(max_wait)) return 0;
  return at;
}

void PublishedCycle::store(const CycleClock& c) {
  const uint32_t s = seq_.load(std::memory_order_relaxed);
  seq_.store(s + 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  first_.store(c.first_frame, std::memory_order_relaxed);
  frames_.store(c.frames, std::memory_order_relaxed);
  start_.store(c.start_us, std::memory_order_relaxed);
  next_.store(c.next_us, std::memory_order_relaxed);
  seq_.store(s + 2, std::memory_order_release);
}

CycleClock PublishedCycle::load() const {
  for (;;) {
    const uint32_t s = seq_.load(std::memory_order_acquire);
    if (s & 1) continue;  // being written
    const CycleClock c{first_.load(std::memory_order_relaxed), start_.load(std::memory_order_relaxed),
                       next_.load(std::memory_order_relaxed), frames_.load(std::memory_order_relaxed)};
    std::atomic_thread_fence(std::memory_order_acquire);
    if (seq_.load(std::memory_order_relaxed) == s) return c;
  }
}

}  // namespace stepstaff::platform
