// Where a message sent at a time on the server's microsecond clock goes in
// a JACK period. Messages are stamped with the microsecond clock when sent
// and placed only in the process callback, from that period's own timing:
// the frame clock libjack extrapolates for other threads can run far ahead
// of the server's after an xrun, and one stamp ahead of it held the whole
// queue behind it.
#pragma once
#include <cstdint>

namespace stepstaff::platform {

// One period's timing, as jack_get_cycle_times gives it in the callback.
struct CycleClock {
  uint64_t start_us = 0;  // when the period's first frame began
  uint64_t next_us = 0;   // when the next period's will
  uint32_t frames = 0;    // frames in the period
};

// The frame in this period for a message sent at sent_us and due one
// period later. A late message goes at frame 0; one due in a later period
// gives frames or more (it waits). A stamp more than a second ahead of the
// period cannot come from a sender: it goes at frame 0 too, so that no
// message holds the ones behind it for longer than that.
int64_t due_frame(const CycleClock& c, uint64_t sent_us);

}  // namespace stepstaff::platform
