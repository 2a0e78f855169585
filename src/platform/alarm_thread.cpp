#include "platform/alarm_thread.h"

#include <time.h>

#include <cerrno>
#include <chrono>

#include "platform/irq.h"
#include "platform/timer_thread.h"

namespace stepstaff::platform {

AlarmThread::AlarmThread(int64_t origin_ns) : origin_ns_(origin_ns), thread_([this] { run(); }) {}

AlarmThread::~AlarmThread() { stop(); }

void AlarmThread::set_handler(void (*handler)()) { handler_ = handler; }

void AlarmThread::arm(uint64_t at_us) {
  {
    std::lock_guard lk(mutex_);
    deadline_ns_ = origin_ns_ + static_cast<int64_t>(at_us) * 1000;
    armed_ = true;
    ++changes_;
  }
  cv_.notify_all();
}

void AlarmThread::disarm() {
  {
    std::lock_guard lk(mutex_);
    armed_ = false;
    ++changes_;
  }
  cv_.notify_all();
}

bool AlarmThread::stop(int timeout_ms) {
  if (!thread_.joinable()) return true;
  {
    std::lock_guard lk(mutex_);
    stop_ = true;
    ++changes_;
  }
  cv_.notify_all();
  return join_or_leave(thread_, finished_, timeout_ms);
}

void AlarmThread::run() {
  make_thread_realtime();
  while (!stop_) {
    int64_t deadline;
    uint64_t seen;
    {
      std::unique_lock lk(mutex_);
      cv_.wait(lk, [this] { return stop_ || armed_; });
      if (stop_) break;
      deadline = deadline_ns_;
      seen = changes_;
    }
    if (!sleep_until(deadline, seen)) continue;
    // The lock order is the handlers' own: the interrupt lock, then mutex_.
    IrqGuard irq;
    {
      std::lock_guard lk(mutex_);
      if (changes_ != seen || !armed_) continue;
      armed_ = false;
    }
    if (auto* h = handler_.load()) {
      set_event_stamp_ns(deadline);
      h();
      set_event_stamp_ns(0);
    }
  }
  finished_ = true;
}

bool AlarmThread::sleep_until(int64_t deadline, uint64_t seen) {
  // The condition variable wakes on any change; the last 200 us are
  // slept on the absolute clock, which keeps the time exact.
  constexpr int64_t kFineNs = 200'000;
  for (;;) {
    if (stop_ || changes_ != seen) return false;
    const int64_t now = monotonic_ns();
    if (now >= deadline) return true;
    if (deadline - now > 2 * kFineNs) {
      std::unique_lock lk(mutex_);
      cv_.wait_for(lk, std::chrono::nanoseconds(deadline - now - kFineNs),
                   [&] { return stop_ || changes_ != seen; });
      continue;
    }
    sleep_to(deadline);
  }
}

}  // namespace stepstaff::platform
