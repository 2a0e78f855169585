// The built-in General MIDI synthesizer: FluidSynth with a GM SoundFont.
// It takes whole MIDI messages and renders stereo float samples; it knows
// nothing of time, which the scheduler (synth_schedule.h) gives it.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace stepstaff::platform {

constexpr int kSynthRate = 48000;
// FluidSynth takes events only between blocks of this many frames.
constexpr int kSynthBlock = 64;

// The SoundFont to use: STEPSTAFF_SOUNDFONT when set, else the first of the
// Debian GM fonts that is installed; "" when there is none.
std::string find_soundfont();

class SynthEngine {
 public:
  // Rendering at rate frames a second; null, with the reason in error, when
  // the SoundFont is missing or unreadable.
  static std::unique_ptr<SynthEngine> create(std::string* error, double rate = kSynthRate);
  ~SynthEngine();
  SynthEngine(const SynthEngine&) = delete;
  SynthEngine& operator=(const SynthEngine&) = delete;

  // A whole message as a module on the cable would take it; real-time bytes
  // other than system reset are ignored.
  void play(std::span<const uint8_t> msg);
  // The next frames of output, each channel in [-1, 1].
  void render(float* left, float* right, int frames);
  // Nothing sounds: no voice, and the last output was below what a 16-bit
  // sample holds. Its output until the next message is silence, which the
  // caller may write itself instead of rendering.
  bool silent() const { return silent_; }
  // The SoundFont's file name without its folder.
  const std::string& soundfont_name() const { return font_name_; }

 private:
  struct Parts;
  explicit SynthEngine(std::unique_ptr<Parts> p, std::string font_name);
  std::unique_ptr<Parts> p_;
  std::string font_name_;
  bool silent_ = true;
};

}  // namespace stepstaff::platform
