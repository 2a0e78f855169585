#include "platform/timer_thread.h"

#include <pthread.h>
#include <sys/prctl.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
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

namespace {

// Set on the timer thread while its handler runs.
thread_local int64_t Handler_deadline = 0;

// Long periods are slept in slices so that a stop or a mask is seen soon.
constexpr int64_t kSliceNs = 50'000'000;

void sleep_to(int64_t t_ns) {
  timespec ts{static_cast<time_t>(t_ns / 1'000'000'000), static_cast<long>(t_ns % 1'000'000'000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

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
    std::lock_guard lk(mutex_);
    if (handler) {
      if (!handler_) fresh_grid_ = true;
      handler_ = std::make_shared<std::function<void()>>(std::move(handler));
    } else {
      handler_.reset();
    }
    has_handler_ = handler_ != nullptr;
  }
  cv_.notify_all();
}

void TimerThread::set_count(uint32_t count) {
  {
    std::lock_guard lk(mutex_);
    // A zero count stops the timer; the next count starts a fresh grid.
    if (count == 0) fresh_grid_ = true;
    count_ = count;
    programmed_ = count != 0;
  }
  cv_.notify_all();
}

void TimerThread::set_masked(bool masked) {
  {
    std::lock_guard lk(mutex_);
    masked_ = masked;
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
  // The thread may be waiting for the interrupt lock that the caller holds;
  // then it is left behind rather than waited for forever.
  int64_t give_up = monotonic_ns() + int64_t{timeout_ms} * 1'000'000;
  while (!finished_ && monotonic_ns() < give_up) sleep_to(monotonic_ns() + 1'000'000);
  if (finished_) {
    thread_.join();
    return true;
  }
  thread_.detach();
  return false;
}

void TimerThread::run() {
  realtime_ = try_realtime();
  timer_grid::Grid grid;
  bool paused = true, have_grid = false;
  while (!stop_) {
    if (paused && !wait_runnable(grid, have_grid)) break;
    paused = false;
    if (!sleep_until(timer_grid::deadline_ns(grid))) {
      paused = true;
      continue;
    }
    skipped_ += timer_grid::skip_stall(grid, count_, monotonic_ns());
    int64_t due = timer_grid::deadline_ns(grid);
    // As the hardware reloads its counter at the period's end, the next
    // period is fixed now: a count the handler writes counts from the one
    // after it.
    timer_grid::advance(grid, count_);
    fire(due);
    if (!runnable() || fresh_grid_) paused = true;
  }
  finished_ = true;
}

bool TimerThread::wait_runnable(timer_grid::Grid& grid, bool& have_grid) {
  std::unique_lock lk(mutex_);
  cv_.wait(lk, [this] { return stop_ || runnable(); });
  if (stop_) return false;
  int64_t now = monotonic_ns();
  if (fresh_grid_ || !have_grid) {
    // A newly installed handler gets its first call one period from now.
    grid = {now, 0};
    timer_grid::advance(grid, count_);
    fresh_grid_ = false;
    have_grid = true;
  } else {
    // Unmasked again: the clock kept counting, so stay on the grid.
    timer_grid::resume_at(grid, count_, now);
  }
  return true;
}

bool TimerThread::sleep_until(int64_t deadline) {
  for (;;) {
    if (stop_ || !runnable() || fresh_grid_) return false;
    int64_t now = monotonic_ns();
    if (now >= deadline) return true;
    sleep_to(std::min(deadline, now + kSliceNs));
  }
}

void TimerThread::fire(int64_t deadline) {
  IrqGuard irq;
  std::shared_ptr<std::function<void()>> h;
  {
    std::lock_guard lk(mutex_);
    h = handler_;
  }
  if (masked_ || !programmed_ || !h) return;
  current_deadline_ = deadline;
  Handler_deadline = deadline;
  (*h)();
  Handler_deadline = 0;
}

int64_t event_stamp_ns() { return Handler_deadline ? Handler_deadline : monotonic_ns(); }

}  // namespace stepstaff::platform
