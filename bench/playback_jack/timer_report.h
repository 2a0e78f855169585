// The timer thread's figures from a playback run, as "key value" lines:
// the wake-up lateness histogram and percentiles, the time spent in the
// tick, the periods skipped and the drift of the last deadline.
#pragma once
#include <ostream>

#include "bench_machine.h"

namespace stepstaff::bench {

void write_timer_report(std::ostream& out, const RecordingTimer& timer);

}  // namespace stepstaff::bench
