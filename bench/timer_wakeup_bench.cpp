// Wake-up lateness of the real timer thread at a 1 ms period.
//   timer_wakeup_bench [seconds]   (default 10)
// Prints a histogram of how late each handler call came after its deadline,
// the percentiles, the periods skipped after stalls, and the drift of the
// last call against the ideal schedule of the first.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/timer_thread.h"

using namespace stepstaff::platform;

namespace {

constexpr uint32_t kCount = 2458;  // 1.00016 ms, the nearest count to 1 ms

double pct(std::vector<int64_t>& sorted, double p) {
  if (sorted.empty()) return 0;
  size_t i = std::min(sorted.size() - 1, static_cast<size_t>(p / 100.0 * sorted.size()));
  return sorted[i] / 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  size_t expected = static_cast<size_t>(seconds) * 1000;
  std::vector<int64_t> late;
  late.reserve(expected + 1000);
  int64_t first_deadline = 0, first_call = 0, last_deadline = 0, last_call = 0;
  std::atomic<bool> done{false};

  TimerThread timer;
  timer.set_count(kCount);
  timer.set_handler([&] {
    int64_t now = monotonic_ns(), d = timer.current_deadline_ns();
    if (done) return;
    if (late.empty()) first_deadline = d, first_call = now;
    last_deadline = d, last_call = now;
    late.push_back(now - d);
    if (late.size() >= expected) done = true;
  });
  while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  timer.set_handler({});
  bool realtime = timer.realtime();
  uint64_t skipped = timer.skipped_periods();
  timer.stop();

  size_t n = late.size();
  // The ideal time of the last call, from the first one's deadline and the
  // periods between them, computed apart from the timer's own grid.
  uint64_t periods = n - 1 + skipped;
  int64_t ideal_last = first_deadline + timer_grid::counts_to_ns(periods * kCount);
  std::vector<int64_t> sorted = late;
  std::sort(sorted.begin(), sorted.end());

  std::printf("timer wake-up lateness: %zu calls at %u counts (%.6f ms), %d s, SCHED_FIFO %s\n", n, kCount,
              timer_grid::counts_to_ns(kCount) / 1e6, seconds, realtime ? "yes" : "no (normal priority)");
  const int64_t edges_us[] = {5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000};
  size_t below = 0;
  for (int64_t e : edges_us) {
    size_t c = std::lower_bound(sorted.begin(), sorted.end(), e * 1000) - sorted.begin();
    std::printf("  < %5lld us: %8zu  (%6.2f %%)\n", static_cast<long long>(e), c - below, 100.0 * (c - below) / n);
    below = c;
  }
  std::printf("  >= 5000 us: %8zu  (%6.2f %%)\n", n - below, 100.0 * (n - below) / n);
  std::printf("p50 %.1f us  p99 %.1f us  p99.9 %.1f us  max %.1f us\n", pct(sorted, 50), pct(sorted, 99),
              pct(sorted, 99.9), sorted.back() / 1000.0);
  std::printf("periods skipped after stalls: %llu\n", static_cast<unsigned long long>(skipped));
  std::printf("drift of the last deadline against the ideal schedule: %lld ns\n",
              static_cast<long long>(last_deadline - ideal_last));
  std::printf("elapsed first to last call: %.6f s (ideal %.6f s)\n", (last_call - first_call) / 1e9,
              (ideal_last - first_deadline) / 1e9);
  return 0;
}
