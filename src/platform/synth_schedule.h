// Puts MIDI messages into the synthesizer's output at their own frames: the
// output is rendered block by block, and each message is played at the
// block boundary nearest its due frame (FluidSynth takes events only between
// its blocks), so it sounds within half a block (0.67 ms) of its time
// wherever it falls in the audio buffer.
#pragma once
#include <jack/ringbuffer.h>

#include <cstdint>
#include <span>
#include <vector>

#include "platform/synth_engine.h"

namespace stepstaff::platform {

// Messages waiting for their frame, oldest first.
class SynthEvents {
 public:
  virtual ~SynthEvents() = default;
  // The due frame of the oldest message; false when none waits.
  virtual bool next_due(int64_t* due) = 0;
  // Plays the oldest message on the engine and drops it.
  virtual void play_next(SynthEngine& engine) = 0;
};

// Lock-free between one sending thread and the audio thread.
class SynthRing : public SynthEvents {
 public:
  SynthRing();
  ~SynthRing() override;
  SynthRing(const SynthRing&) = delete;
  SynthRing& operator=(const SynthRing&) = delete;
  // False (the message dropped whole) when the ring is full.
  bool push(int64_t due, std::span<const uint8_t> msg);
  bool next_due(int64_t* due) override;
  void play_next(SynthEngine& engine) override;

 private:
  jack_ringbuffer_t* ring_;
  std::vector<uint8_t> scratch_;  // the audio thread's copy of one message
};

class SynthScheduler {
 public:
  explicit SynthScheduler(SynthEngine& engine) : engine_(engine) {}
  // Renders frames of output whose first frame is start on the events'
  // clock; messages due before a block's middle are played before it.
  // While the engine is silent its blocks are written as zeros, not run.
  void render(SynthEvents& events, int64_t start, float* left, float* right, int frames);

 private:
  SynthEngine& engine_;
  uint64_t rendered_ = 0;  // frames the engine has rendered: its block grid
};

}  // namespace stepstaff::platform
