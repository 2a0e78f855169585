#include "timer_report.h"

#include <algorithm>
#include <vector>

namespace stepstaff::bench {

namespace {

double pct_us(const std::vector<int64_t>& sorted, double p) {
  if (sorted.empty()) return 0;
  size_t i = std::min(sorted.size() - 1, static_cast<size_t>(p / 100.0 * static_cast<double>(sorted.size())));
  return static_cast<double>(sorted[i]) / 1000.0;
}

void percentiles(std::ostream& out, const char* key, std::vector<int64_t> v) {
  std::sort(v.begin(), v.end());
  out << key << " " << pct_us(v, 50) << " " << pct_us(v, 99) << " " << pct_us(v, 99.9) << " "
      << (v.empty() ? 0.0 : static_cast<double>(v.back()) / 1000.0) << "\n";
}

}  // namespace

void write_timer_report(std::ostream& out, const RecordingTimer& timer) {
  const std::vector<int64_t>& late = timer.late_ns();
  out << "timer_calls " << timer.calls() << "\ntimer_realtime " << (timer.realtime() ? "yes" : "no") << "\n";
  out << "timer_skipped " << timer.skipped_periods() << "\n";
  // The same bins as the timer's own wake-up benchmark.
  const int64_t edges_us[] = {5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000};
  std::vector<int64_t> sorted = late;
  std::sort(sorted.begin(), sorted.end());
  size_t below = 0;
  for (int64_t e : edges_us) {
    size_t c = static_cast<size_t>(std::lower_bound(sorted.begin(), sorted.end(), e * 1000) - sorted.begin());
    out << "timer_hist <" << e << " " << c - below << "\n";
    below = c;
  }
  out << "timer_hist >=5000 " << sorted.size() - below << "\n";
  percentiles(out, "timer_late_us", late);
  percentiles(out, "timer_tick_busy_us", timer.busy_ns());
  // The last deadline against the first one's and the periods between.
  uint64_t periods = timer.calls() > 0 ? timer.calls() - 1 + timer.skipped_periods() : 0;
  int64_t ideal_last = timer.first_deadline_ns() + platform::timer_grid::counts_to_ns(periods * timer.first_count());
  out << "timer_drift_ns " << timer.last_deadline_ns() - ideal_last << "\n";
}

}  // namespace stepstaff::bench
