// The built-in synthesizer heard through SDL's audio: a 48 kHz stereo device
// with buffers of 256 frames. A message sent between two audio callbacks is
// heard in the buffer after the next, at the frame that matches its time, so
// the latency is one fixed buffer.
#pragma once
#include <SDL2/SDL.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/synth_schedule.h"

namespace stepstaff::platform {

constexpr int kSdlSynthFrames = 256;

class SdlSynth {
 public:
  // Null, with the reason in error, when no audio device opens.
  static std::unique_ptr<SdlSynth> open(std::unique_ptr<SynthEngine> engine, std::string* error);
  ~SdlSynth();
  SdlSynth(const SdlSynth&) = delete;
  SdlSynth& operator=(const SdlSynth&) = delete;

  // A whole message meant to sound at stamp_ns (CLOCK_MONOTONIC).
  void send(std::span<const uint8_t> msg, int64_t stamp_ns);
  // "SDL audio (<driver>)".
  std::string describe() const;
  const std::string& soundfont_name() const { return engine_->soundfont_name(); }
  SDL_AudioDeviceID device_id() const { return device_; }

 private:
  explicit SdlSynth(std::unique_ptr<SynthEngine> engine);
  static void callback(void* self, Uint8* stream, int len);
  void fill(float* out, int frames);
  int64_t due_frame(int64_t stamp_ns) const;

  std::unique_ptr<SynthEngine> engine_;
  SynthScheduler scheduler_;
  SynthRing ring_;
  SDL_AudioDeviceID device_ = 0;
  std::string driver_;
  std::mutex send_mutex_;
  std::vector<float> left_, right_;
  int64_t frames_done_ = 0;  // the audio thread's frame clock
  // Where the last callback began, on both clocks; a sequence count lets
  // the sender read the pair whole.
  std::atomic<uint64_t> anchor_seq_{0};
  std::atomic<int64_t> anchor_frame_{0}, anchor_ns_{0}, anchor_frames_{0};
  std::atomic<bool> anchored_{false};
};

// SDL says an audio device has gone: the synthesizer on it falls silent and
// says so once.
void sdl_audio_device_removed(uint32_t which);

}  // namespace stepstaff::platform
