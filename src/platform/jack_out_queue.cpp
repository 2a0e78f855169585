#include "platform/jack_out_queue.h"

#include <algorithm>

namespace stepstaff::platform {

namespace {
constexpr size_t kRingBytes = 1 << 18;

struct Header {
  uint32_t due;
  uint32_t length;
};
}  // namespace

OutQueue::OutQueue() : ring_(jack_ringbuffer_create(kRingBytes)) {}

OutQueue::~OutQueue() {
  if (ring_) jack_ringbuffer_free(ring_);
}

bool OutQueue::push(uint32_t due_frame, std::span<const uint8_t> msg) {
  const Header h{due_frame, static_cast<uint32_t>(msg.size())};
  if (!ring_ || jack_ringbuffer_write_space(ring_) < sizeof h + msg.size()) return false;
  jack_ringbuffer_write(ring_, reinterpret_cast<const char*>(&h), sizeof h);
  jack_ringbuffer_write(ring_, reinterpret_cast<const char*>(msg.data()), msg.size());
  return true;
}

void OutQueue::drain(const CycleClock& c, uint32_t max_wait, PeriodPort& port) {
  uint32_t last = 0;
  Header h;
  while (jack_ringbuffer_peek(ring_, reinterpret_cast<char*>(&h), sizeof h) == sizeof h) {
    if (jack_ringbuffer_read_space(ring_) < sizeof h + h.length) break;  // still being written
    const int64_t due = place_in_period(h.due, c, max_wait);
    if (due >= static_cast<int64_t>(c.frames)) break;  // a later period's
    const uint32_t at = std::max(last, static_cast<uint32_t>(due));
    uint8_t* dst = port.reserve(at, h.length);
    if (!dst && h.length <= port.max_event_size()) break;  // period full: the next one
    jack_ringbuffer_read_advance(ring_, sizeof h);
    if (dst) {
      jack_ringbuffer_read(ring_, reinterpret_cast<char*>(dst), h.length);
      last = at;
    } else {
      jack_ringbuffer_read_advance(ring_, h.length);  // larger than a period holds
    }
  }
}

}  // namespace stepstaff::platform
