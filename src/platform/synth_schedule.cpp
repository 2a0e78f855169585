#include "platform/synth_schedule.h"

#include <algorithm>

#include "platform/midi_framer.h"

namespace stepstaff::platform {

namespace {
constexpr size_t kRingBytes = 1 << 18;

struct Header {
  int64_t due;
  uint32_t length;
};
}  // namespace

SynthRing::SynthRing() : ring_(jack_ringbuffer_create(kRingBytes)) {
  scratch_.reserve(MidiFramer::kMaxExclusive);  // the audio thread never allocates
}

SynthRing::~SynthRing() {
  if (ring_) jack_ringbuffer_free(ring_);
}

bool SynthRing::push(int64_t due, std::span<const uint8_t> msg) {
  if (!ring_ || msg.empty() || msg.size() > MidiFramer::kMaxExclusive) return false;
  const Header h{due, static_cast<uint32_t>(msg.size())};
  if (jack_ringbuffer_write_space(ring_) < sizeof h + msg.size()) return false;
  jack_ringbuffer_write(ring_, reinterpret_cast<const char*>(&h), sizeof h);
  jack_ringbuffer_write(ring_, reinterpret_cast<const char*>(msg.data()), msg.size());
  return true;
}

bool SynthRing::next_due(int64_t* due) {
  Header h;
  if (!ring_ || jack_ringbuffer_peek(ring_, reinterpret_cast<char*>(&h), sizeof h) != sizeof h) return false;
  if (jack_ringbuffer_read_space(ring_) < sizeof h + h.length) return false;  // still being written
  *due = h.due;
  return true;
}

void SynthRing::play_next(SynthEngine& engine) {
  Header h;
  if (jack_ringbuffer_read(ring_, reinterpret_cast<char*>(&h), sizeof h) != sizeof h) return;
  scratch_.resize(h.length);
  jack_ringbuffer_read(ring_, reinterpret_cast<char*>(scratch_.data()), h.length);
  engine.play(scratch_);
}

void SynthScheduler::render(SynthEvents& events, int64_t start, float* left, float* right, int frames) {
  int done = 0;
  while (done < frames) {
    const int in_block = static_cast<int>(rendered_ % kSynthBlock);
    if (in_block == 0) {
      const int64_t middle = start + done + kSynthBlock / 2;
      int64_t due;
      while (events.next_due(&due) && due < middle) events.play_next(engine_);
    }
    const int n = std::min(frames - done, kSynthBlock - in_block);
    if (in_block == 0 && engine_.silent()) {
      // A silent engine is not run: its blocks stay where they were, and
      // the next message starts a block of its own.
      std::fill_n(left + done, n, 0.0f);
      std::fill_n(right + done, n, 0.0f);
      done += n;
      continue;
    }
    engine_.render(left + done, right + done, n);
    done += n;
    rendered_ += static_cast<uint64_t>(n);
  }
}

}  // namespace stepstaff::platform
