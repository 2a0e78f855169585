#include "platform/sdl_synth.h"

#include <algorithm>

#include "platform/sound_news.h"
#include "platform/timer_thread.h"

namespace stepstaff::platform {

namespace {
std::atomic<SDL_AudioDeviceID> Current_device{0};  // the one playing, for its removal
}  // namespace

SdlSynth::SdlSynth(std::unique_ptr<SynthEngine> engine)
    : engine_(std::move(engine)), scheduler_(*engine_), left_(kSdlSynthFrames), right_(kSdlSynthFrames) {}

std::unique_ptr<SdlSynth> SdlSynth::open(std::unique_ptr<SynthEngine> engine, std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    *error = std::string("no audio: ") + SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<SdlSynth> s(new SdlSynth(std::move(engine)));
  SDL_AudioSpec want{}, have{};
  want.freq = kSynthRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = kSdlSynthFrames;
  want.callback = &SdlSynth::callback;
  want.userdata = s.get();
  s->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts if it must
  if (s->device_ == 0) {
    *error = std::string("no audio device: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  if (const char* d = SDL_GetCurrentAudioDriver()) s->driver_ = d;
  Current_device = s->device_;
  SDL_PauseAudioDevice(s->device_, 0);
  return s;
}

SdlSynth::~SdlSynth() {
  if (device_) {
    SDL_AudioDeviceID mine = device_;
    Current_device.compare_exchange_strong(mine, 0);
    SDL_CloseAudioDevice(device_);  // waits for a callback under way
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

std::string SdlSynth::describe() const { return "SDL audio" + (driver_.empty() ? "" : " (" + driver_ + ")"); }

int64_t SdlSynth::due_frame(int64_t stamp_ns) const {
  if (!anchored_) return 0;  // before the first buffer: at once
  for (;;) {
    const uint64_t seq = anchor_seq_.load(std::memory_order_acquire);
    if (seq & 1) continue;
    const int64_t frame = anchor_frame_.load(std::memory_order_relaxed);
    const int64_t ns = anchor_ns_.load(std::memory_order_relaxed);
    const int64_t frames = anchor_frames_.load(std::memory_order_relaxed);
    if (anchor_seq_.load(std::memory_order_acquire) != seq) continue;
    // Sent while one buffer plays, it sounds in the next, at the same offset.
    return frame + frames + (stamp_ns - ns) * kSynthRate / 1'000'000'000;
  }
}

void SdlSynth::send(std::span<const uint8_t> msg, int64_t stamp_ns) {
  std::lock_guard<std::mutex> l(send_mutex_);
  ring_.push(due_frame(stamp_ns), msg);  // a full ring drops the message
}

void SdlSynth::callback(void* self, Uint8* stream, int len) {
  auto* s = static_cast<SdlSynth*>(self);
  s->fill(reinterpret_cast<float*>(stream), len / static_cast<int>(2 * sizeof(float)));
}

void SdlSynth::fill(float* out, int frames) {
  anchor_seq_.fetch_add(1, std::memory_order_acq_rel);
  anchor_frame_.store(frames_done_, std::memory_order_relaxed);
  anchor_ns_.store(monotonic_ns(), std::memory_order_relaxed);
  anchor_frames_.store(frames, std::memory_order_relaxed);
  anchor_seq_.fetch_add(1, std::memory_order_acq_rel);
  anchored_ = true;
  for (int done = 0; done < frames;) {
    const int n = std::min(frames - done, static_cast<int>(left_.size()));
    scheduler_.render(ring_, frames_done_, left_.data(), right_.data(), n);
    for (int i = 0; i < n; ++i) {
      out[2 * (done + i)] = std::clamp(left_[i], -1.0f, 1.0f);
      out[2 * (done + i) + 1] = std::clamp(right_[i], -1.0f, 1.0f);
    }
    done += n;
    frames_done_ += n;
  }
}

void sdl_audio_device_removed(uint32_t which) {
  SDL_AudioDeviceID dev = Current_device.load();
  if (dev == 0 || dev != which) return;
  Current_device = 0;
  report_sound("built-in synthesizer: the audio device was lost");
}

}  // namespace stepstaff::platform
