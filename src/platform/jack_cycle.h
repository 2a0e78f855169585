// Stamping the board's messages with frames of the JACK server's clock and
// placing them in its periods. A message is stamped when sent with the frame
// one period on from "now", extrapolated from the last period's timing as
// the process callback saw it whole: libjack's own frame clock for other
// threads reads a model the server may be rewriting after an xrun, and one
// stamp from it, far ahead, held the whole queue behind it. Stamps and
// placing are both in frames, so a jump of the server's clock model between
// the two moves neither.
#pragma once
#include <atomic>
#include <cstdint>

namespace stepstaff::platform {

// One period's timing, as jack_get_cycle_times gives it in the callback.
struct CycleClock {
  uint32_t first_frame = 0;  // the period's first frame
  uint64_t start_us = 0;     // when it began, on JACK's microsecond clock
  uint64_t next_us = 0;      // when the next period will
  uint32_t frames = 0;       // frames in the period
};

// Period first_frame's timing from the server's model of it (start_us,
// next_us) read at now_us in its callback. After xruns that model can run
// ahead of the clock for seconds, and messages stamped from it came out
// late, each at the start of a period; a period cannot begin after its
// callback does, so the start is taken no later than now.
CycleClock callback_clock(uint32_t first_frame, uint64_t start_us, uint64_t next_us, uint32_t frames,
                          uint64_t now_us);

// The frame at time t_us, extrapolated from period c. A time more than a
// second from the period, or a period without usable timing, gives the
// next period's first frame.
uint32_t frame_at(const CycleClock& c, uint64_t t_us);

// Where a message stamped for frame due goes in period c: a late one at
// frame 0; one of a later period gives c.frames or more (it waits); one
// further ahead than max_wait frames is a fault and goes at frame 0 too, so
// that it holds nothing behind it.
int64_t place_in_period(uint32_t due, const CycleClock& c, uint32_t max_wait);

// The last period's timing, written by the process thread and read whole by
// the sending threads (a sequence lock).
class PublishedCycle {
 public:
  void store(const CycleClock& c);
  CycleClock load() const;

 private:
  std::atomic<uint32_t> seq_{0};
  std::atomic<uint32_t> first_{0}, frames_{0};
  std::atomic<uint64_t> start_{0}, next_{0};
};

}  // namespace stepstaff::platform
