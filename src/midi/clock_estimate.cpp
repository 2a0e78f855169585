#include "midi/clock_estimate.h"

namespace stepstaff {

namespace {
// Loop gains for a natural frequency of 0.1 radian a clock, critically damped
// at 1/sqrt(2): it settles within some 15 clocks (a third of a second at 120
// beats a minute) and passes about a third of a clock's jitter on.
constexpr double kOmega = 0.1;
constexpr double kPhaseGain = 1.41421356 * kOmega;
constexpr double kPeriodGain = kOmega * kOmega;
// A gap this many periods long (or this much shorter) is no tempo change
// but a master that paused or jumped: the measuring starts again.
constexpr double kRestartRatio = 4;
}  // namespace

void ClockEstimate::restart(double at_us) {
  seen_ = 1;
  arrived_ = at_us;
  phase_ = at_us;
}

void ClockEstimate::clock(double at_us) {
  const double gap = at_us - arrived_;
  const bool off_beat = seen_ >= 2 && (gap > kRestartRatio * period_ || gap * kRestartRatio < period_);
  if (seen_ == 0 || gap <= 0 || off_beat) {
    restart(at_us);
    return;
  }
  if (seen_ == 1) {
    period_ = gap;
    phase_ = at_us;
    arrived_ = at_us;
    seen_ = 2;
    return;
  }
  const double error = at_us - (phase_ + period_);
  phase_ += period_ + kPhaseGain * error;
  period_ += kPeriodGain * error;
  arrived_ = at_us;
}

}  // namespace stepstaff
