// Where a master's clocks fall: a second-order phase-locked loop on their
// arrival times gives the period and the smoothed time of the last clock,
// so what lies between two clocks can be placed before the next one comes.
#pragma once
#include <cstdint>

namespace stepstaff {

class ClockEstimate {
 public:
  // Forgets every clock: the next two only measure.
  void reset() { seen_ = 0; }
  // A clock arrived at at_us.
  void clock(double at_us);
  // There is a period to go by (from the second clock on).
  bool ready() const { return seen_ >= 2; }
  double period_us() const { return period_; }
  // The smoothed time of the last clock, and of a point fraction clocks
  // after it.
  double last_us() const { return phase_; }
  double at(double clocks) const { return phase_ + clocks * period_; }

 private:
  // Measuring starts afresh from the clock at at_us.
  void restart(double at_us);
  int seen_ = 0;
  double arrived_ = 0;  // when the last clock came, unsmoothed
  double phase_ = 0;
  double period_ = 0;
};

}  // namespace stepstaff
