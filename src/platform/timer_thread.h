// The real machine's interval timer: a thread that sleeps to absolute
// deadlines on the monotonic clock and calls the handler once a period.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/timer.h"

namespace stepstaff::platform {

// Deadline arithmetic. The grid is counted in periods of the 2.4576 MHz
// clock from its origin, so every deadline is exact and none drifts,
// whatever mix of counts the periods had.
namespace timer_grid {

// Shortest period the thread keeps (about 50 us); shorter counts, which only
// absurd tempos give, would make it spin. (A count of 0 stops the timer.)
constexpr uint32_t kMinCount = 123;
// Periods missed in a stall of up to this long are fired at once, so the
// song keeps its time (a scheduler stall of some milliseconds is common);
// after a longer one (a suspended machine) they are skipped instead of
// coming as a burst of hundreds.
constexpr int64_t kMaxCatchUpNs = 1'000'000'000;

struct Grid {
  int64_t origin_ns = 0;  // monotonic clock
  uint64_t counts = 0;    // clock counts from the origin to the next deadline
};

uint32_t effective_count(uint32_t count);
// Nanoseconds that a number of clock counts lasts, rounded down.
int64_t counts_to_ns(uint64_t counts);
int64_t deadline_ns(const Grid& g);
// Moves the next deadline one period of count further.
void advance(Grid& g, uint32_t count);
// After a stall: when now is more than kMaxCatchUpNs past the next deadline,
// moves it on by whole periods of count to the last grid point not after
// now. Returns the periods skipped.
uint64_t skip_stall(Grid& g, uint32_t count, int64_t now_ns);
// After a pause (masked): moves the next deadline on by whole periods to the
// first grid point not before now. Returns the periods passed over.
uint64_t resume_at(Grid& g, uint32_t count, int64_t now_ns);

}  // namespace timer_grid

int64_t monotonic_ns();
// Sleeps to an absolute time on the monotonic clock, through signals.
void sleep_to(int64_t t_ns);
// When what is sent now is meant to happen: inside the timer's handler the
// deadline of its period (so its wake-up lateness does not count), else now.
int64_t event_stamp_ns();
// For other threads that run handlers on deadlines (the alarm): the stamp
// event_stamp_ns gives on this thread while one runs (0: none), and the
// timer's real-time priority for this thread (false when not granted).
void set_event_stamp_ns(int64_t deadline_ns);
bool make_thread_realtime();
// Joins a thread told to stop once it says it has finished. One that does not
// within timeout_ms may wait for the interrupt lock the caller holds: it is
// left behind (detached) rather than waited for forever, and false returned.
bool join_or_leave(std::thread& thread, const std::atomic<bool>& finished, int timeout_ms);

class TimerThread : public IntervalTimer {
 public:
  TimerThread();
  ~TimerThread() override;

  void set_handler(std::function<void()> handler) override;
  void set_count(uint32_t count) override;
  void set_masked(bool masked) override;
  bool masked() const override { return masked_.load(); }
  void set_quiet_probe(std::function<uint64_t()> probe) override;
  uint64_t late_us() const override;

  // Ends the thread; false when it did not finish within timeout_ms (it is
  // then left to end with the process).
  bool stop(int timeout_ms = 500);

  // For measurements: the deadline of the period whose handler runs now,
  // whether the thread got real-time priority, and the periods skipped.
  int64_t current_deadline_ns() const { return current_deadline_.load(); }
  bool realtime() const { return realtime_.load(); }
  uint64_t skipped_periods() const { return skipped_.load(); }

 private:
  bool runnable() const;
  void run();
  // Parks until there is something to run; false when told to stop.
  bool wait_runnable();
  // Sleeps to the deadline; false when stopped, masked, uninstalled,
  // reinstalled or reprogrammed meanwhile (changes_ no longer seen).
  bool sleep_until(int64_t deadline_ns, uint64_t seen);
  // Under the interrupt lock, as the rest of the grid's state:
  // the deadline of the first period that acts;
  int64_t acting_deadline() const;
  // calls the handler for the quiet periods that ended by now;
  void run_quiet_until(int64_t now_ns);
  // and, before anything changes the timer, for those that ended, so the
  // change finds the handler's state as of now.
  void settle_quiet();
  // One period's handler; with_probe asks it afterwards about the next ones.
  void fire(int64_t deadline_ns, bool with_probe);

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::shared_ptr<std::function<void()>> handler_;
  std::shared_ptr<std::function<uint64_t()>> probe_;
  std::atomic<uint64_t> changes_{0};
  // Under the interrupt lock: the grid of the period deadlines, and how many
  // periods from its next deadline on only count (each quiet_count_ long).
  timer_grid::Grid grid_;
  bool have_grid_ = false;
  uint64_t quiet_ = 0;
  uint32_t quiet_count_ = 0;
  // Written under mutex_, read by the sleeping thread without it.
  std::atomic<bool> fresh_grid_{true};  // a newly installed handler starts a new grid
  std::atomic<bool> has_handler_{false};
  std::atomic<bool> programmed_{false};
  std::atomic<bool> stop_{false};
  std::atomic<uint32_t> count_{65536};
  std::atomic<bool> masked_{false};
  std::atomic<int64_t> current_deadline_{0};
  std::atomic<bool> realtime_{false};
  std::atomic<uint64_t> skipped_{0};
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

}  // namespace stepstaff::platform
