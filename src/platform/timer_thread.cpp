#include "platform/timer_thread.h"

#include <pthread.h>
#include <sys/prctl.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cerrno>

#include "platform/irq.h"

namespace stepstaff::platform {

namespace timer_grid {

namespace {
// One count of the 2.4576 MHz clock is 390625/960 ns.
constexpr uint64_t kNsNum = 390625, kNsDen = 960;
}  // namespace

uint32_t effective_count(uint32_t count) { return std::max(count, kMinCount); }

int64_t counts_to_ns(uint64_t counts) {
  return static_cast<int64_t>(static_cast<unsigned __int128>(counts) * kNsNum / kNsDen);
}

int64_t deadline_ns(const Grid& g) { return g.origin_ns + counts_to_ns(g.counts); }

void advance(Grid& g, uint32_t count) { g.counts += effective_count(count); }

uint64_t skip_stall(Grid& g, uint32_t count, int64_t now_ns) {
  if (now_ns - deadline_ns(g) <= kMaxCatchUpNs) return 0;
  // The last grid point not after now: the largest total C with
  // floor(C * num / den) <= t, that is C * num < (t + 1) * den.
  auto t = static_cast<unsigned __int128>(now_ns - g.origin_ns);
  auto last = static_cast<uint64_t>(((t + 1) * kNsDen - 1) / kNsNum);
  uint64_t c = effective_count(count);
  uint64_t k = (last - g.counts) / c;
  g.counts += k * c;
  return k;
}

uint64_t resume_at(Grid& g, uint32_t count, int64_t now_ns) {
  if (deadline_ns(g) >= now_ns) return 0;
  // The first grid point not before now: the smallest total C with
  // C * num >= t * den.
  auto t = static_cast<unsigned __int128>(now_ns - g.origin_ns);
  auto first = static_cast<uint64_t>((t * kNsDen + kNsNum - 1) / kNsNum);
  uint64_t c = effective_count(count);
  uint64_t k = (first - g.counts + c - 1) / c;
  g.counts += k * c;
  return k;
}

}  // namespace timer_grid

int64_t monotonic_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void sleep_to(int64_t t_ns) {
  timespec ts{static_cast<time_t>(t_ns / 1'000'000'000), static_cast<long>(t_ns % 1'000'000'000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

namespace {

// Set on the thread that runs the handler while it runs.
thread_local int64_t Handler_deadline = 0;

bool try_realtime() {
  // Without real-time priority the kernel would otherwise batch our wake-ups
  // by up to its default slack of 50 us.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  sched_param p{};
  p.sched_priority = std::min(sched_get_priority_min(SCHED_FIFO) + 10, sched_get_priority_max(SCHED_FIFO));
  return pthread_setschedparam(pthread_self(), SCHED_FIFO, &p) == 0;
}

}  // namespace

TimerThread::TimerThread() : thread_([this] { run(); }) {}

TimerThread::~TimerThread() { stop(); }

void TimerThread::set_handler(std::function<void()> handler) {
  {
    IrqGuard irq;
    settle_quiet();
    std::lock_guard lk(mutex_);
    if (handler) {
      if (!handler_) fresh_grid_ = true;
      handler_ = std::make_shared<std::function<void()>>(std::move(handler));
    } else {
      handler_.reset();
    }
    has_handler_ = handler_ != nullptr;
    probe_.reset();  // it spoke for the handler that goes
    ++changes_;
  }
  cv_.notify_all();
}

void TimerThread::set_count(uint32_t count) {
  {
    IrqGuard irq;
    settle_quiet();
    std::lock_guard lk(mutex_);
    // A zero count stops the timer; the next count starts a fresh grid.
    if (count == 0) fresh_grid_ = true;
    count_ = count;
    programmed_ = count != 0;
    ++changes_;
  }
  cv_.notify_all();
}

void TimerThread::set_masked(bool masked) {
  {
    IrqGuard irq;
    settle_quiet();
    std::lock_guard lk(mutex_);
    masked_ = masked;
    ++changes_;
  }
  cv_.notify_all();
}

void TimerThread::set_quiet_probe(std::function<uint64_t()> probe) {
  {
    IrqGuard irq;
    settle_quiet();
    std::lock_guard lk(mutex_);
    probe_ = probe ? std::make_shared<std::function<uint64_t()>>(std::move(probe)) : nullptr;
    ++changes_;
  }
  cv_.notify_all();
}

uint64_t TimerThread::late_us() const {
  const int64_t late = monotonic_ns() - current_deadline_.load();
  return late > 0 ? static_cast<uint64_t>(late / 1000) : 0;
}

bool TimerThread::runnable() const { return has_handler_ && programmed_ && !masked_; }

bool TimerThread::stop(int timeout_ms) {
  if (!thread_.joinable()) return true;
  {
    std::lock_guard lk(mutex_);
    stop_ = true;
  }
  cv_.notify_all();
  return join_or_leave(thread_, finished_, timeout_ms);
}

void TimerThread::run() {
  realtime_ = try_realtime();
  bool paused = true;
  while (!stop_) {
    if (paused && !wait_runnable()) break;
    paused = false;
    const uint64_t seen = changes_;
    int64_t target;
    {
      IrqGuard irq;
      target = acting_deadline();
    }
    if (!sleep_until(target, seen)) {
      // A change settled the quiet periods itself; a new count is slept to
      // afresh, anything else parks.
      if (!runnable() || fresh_grid_) paused = true;
      continue;
    }
    IrqGuard irq;
    if (changes_ != seen) continue;
    if (quiet_ == 0) skipped_ += timer_grid::skip_stall(grid_, count_, monotonic_ns());
    run_quiet_until(INT64_MAX);
    int64_t due = timer_grid::deadline_ns(grid_);
    // As the hardware reloads its counter at the period's end, the next
    // period is fixed now: a count the handler writes counts from the one
    // after it.
    timer_grid::advance(grid_, count_);
    fire(due, true);
    if (!runnable() || fresh_grid_) paused = true;
  }
  finished_ = true;
}

bool TimerThread::wait_runnable() {
  {
    std::unique_lock lk(mutex_);
    cv_.wait(lk, [this] { return stop_ || runnable(); });
    if (stop_) return false;
  }
  IrqGuard irq;
  int64_t now = monotonic_ns();
  quiet_ = 0;
  if (fresh_grid_ || !have_grid_) {
    // A newly installed handler gets its first call one period from now.
    grid_ = {now, 0};
    timer_grid::advance(grid_, count_);
    fresh_grid_ = false;
    have_grid_ = true;
  } else {
    // Unmasked again: the clock kept counting, so stay on the grid.
    timer_grid::resume_at(grid_, count_, now);
  }
  return true;
}

int64_t TimerThread::acting_deadline() const {
  timer_grid::Grid g = grid_;
  g.counts += quiet_ * timer_grid::effective_count(quiet_count_);
  return timer_grid::deadline_ns(g);
}

void TimerThread::run_quiet_until(int64_t now_ns) {
  while (quiet_ > 0 && have_grid_ && timer_grid::deadline_ns(grid_) <= now_ns) {
    --quiet_;
    int64_t due = timer_grid::deadline_ns(grid_);
    timer_grid::advance(grid_, quiet_count_);
    fire(due, false);
  }
}

void TimerThread::settle_quiet() {
  run_quiet_until(monotonic_ns());
  quiet_ = 0;
}

bool TimerThread::sleep_until(int64_t deadline, uint64_t seen) {
  // The condition variable wakes on any change; the last millisecond is
  // slept on the absolute clock, which keeps the deadline exact.
  constexpr int64_t kFineNs = 1'000'000;
  for (;;) {
    if (stop_ || !runnable() || fresh_grid_ || changes_ != seen) return false;
    int64_t now = monotonic_ns();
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

void TimerThread::fire(int64_t deadline, bool with_probe) {
  IrqGuard irq;
  std::shared_ptr<std::function<void()>> h;
  std::shared_ptr<std::function<uint64_t()>> probe;
  {
    std::lock_guard lk(mutex_);
    h = handler_;
    probe = probe_;
  }
  if (masked_ || !programmed_ || !h) return;
  current_deadline_ = deadline;
  Handler_deadline = deadline;
  (*h)();
  Handler_deadline = 0;
  if (with_probe && probe && runnable() && !fresh_grid_) {
    quiet_ = (*probe)();
    quiet_count_ = count_;
  }
}

int64_t event_stamp_ns() { return Handler_deadline ? Handler_deadline : monotonic_ns(); }
void set_event_stamp_ns(int64_t deadline_ns) { Handler_deadline = deadline_ns; }
bool make_thread_realtime() { return try_realtime(); }

bool join_or_leave(std::thread& thread, const std::atomic<bool>& finished, int timeout_ms) {
  const int64_t give_up = monotonic_ns() + int64_t{timeout_ms} * 1'000'000;
  while (!finished && monotonic_ns() < give_up) sleep_to(monotonic_ns() + 1'000'000);
  if (finished) {
    thread.join();
    return true;
  }
  thread.detach();
  return false;
}

}  // namespace stepstaff::platform
