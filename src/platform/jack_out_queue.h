// The board's outgoing messages on their way to the JACK process thread: a
// lock-free ring between one sending thread and the process thread, each
// message with the frame it is due at. Each period takes the messages due
// in it, in order, at their frames (jack_cycle.h), and leaves the rest.
#pragma once
#include <jack/ringbuffer.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/jack_cycle.h"

namespace stepstaff::platform {

// One period's MIDI output buffer.
class PeriodPort {
 public:
  virtual ~PeriodPort() = default;
  // Room for size bytes at frame (frames in order), or null when the
  // period has no more room.
  virtual uint8_t* reserve(uint32_t frame, size_t size) = 0;
  // The largest message an empty period holds.
  virtual size_t max_event_size() = 0;
};

class OutQueue {
 public:
  OutQueue();
  ~OutQueue();
  OutQueue(const OutQueue&) = delete;
  OutQueue& operator=(const OutQueue&) = delete;

  bool ok() const { return ring_ != nullptr; }
  // False (the message dropped whole) when the ring is full.
  bool push(uint32_t due_frame, std::span<const uint8_t> msg);
  // Writes the messages due in period c into port; a late message goes at
  // its start, one too long for any period is dropped. No message waits
  // for more than max_wait frames.
  void drain(const CycleClock& c, uint32_t max_wait, PeriodPort& port);

 private:
  jack_ringbuffer_t* ring_;
};

}  // namespace stepstaff::platform
