#include "platform/synth_engine.h"

#include <fluidsynth.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "platform/host_midi_ports.h"

namespace stepstaff::platform {

namespace {
// The larger, better font first; the small one is the fallback.
constexpr const char* kDebianFonts[] = {
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf2/default-GM.sf2",
};

void quiet(int, const char*, void*) {}

std::string base_name(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

std::string find_soundfont() {
  std::string named = env_setting("STEPSTAFF_SOUNDFONT");
  if (!named.empty()) return named;
  for (const char* path : kDebianFonts)
    if (access(path, R_OK) == 0) return path;
  return {};
}

struct SynthEngine::Parts {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  ~Parts() {
    if (synth) delete_fluid_synth(synth);
    if (settings) delete_fluid_settings(settings);
  }
};

SynthEngine::SynthEngine(std::unique_ptr<Parts> p, std::string font_name)
    : p_(std::move(p)), font_name_(std::move(font_name)) {}
SynthEngine::~SynthEngine() = default;

std::unique_ptr<SynthEngine> SynthEngine::create(std::string* error, double rate) {
  const std::string font = find_soundfont();
  if (font.empty()) {
    *error = "no SoundFont: install fluid-soundfont-gm or set STEPSTAFF_SOUNDFONT";
    return nullptr;
  }
  if (access(font.c_str(), R_OK) != 0) {
    *error = "cannot read the SoundFont " + font;
    return nullptr;
  }
  // Failures are told through error; FluidSynth's own log would only repeat them.
  for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
    fluid_set_log_function(level, quiet, nullptr);
  auto p = std::make_unique<Parts>();
  p->settings = new_fluid_settings();
  if (!p->settings) {
    *error = "the synthesizer could not be made";
    return nullptr;
  }
  fluid_settings_setnum(p->settings, "synth.sample-rate", rate);
  // One thread, the caller's: the output is the same on every run.
  fluid_settings_setint(p->settings, "synth.cpu-cores", 1);
  fluid_settings_setint(p->settings, "synth.threadsafe-api", 0);
  fluid_settings_setint(p->settings, "synth.dynamic-sample-loading", 1);
  p->synth = new_fluid_synth(p->settings);
  if (!p->synth) {
    *error = "the synthesizer could not be made";
    return nullptr;
  }
  if (fluid_synth_sfload(p->synth, font.c_str(), 1) == FLUID_FAILED) {
    *error = "cannot load the SoundFont " + font;
    return nullptr;
  }
  return std::unique_ptr<SynthEngine>(new SynthEngine(std::move(p), base_name(font)));
}

void SynthEngine::play(std::span<const uint8_t> msg) {
  if (msg.empty()) return;
  silent_ = false;
  fluid_synth_t* s = p_->synth;
  const uint8_t status = msg[0];
  const int ch = status & 0x0F;
  auto data = [&](size_t i) { return i < msg.size() ? int(msg[i] & 0x7F) : 0; };
  switch (status & 0xF0) {
    case 0x80: fluid_synth_noteoff(s, ch, data(1)); return;
    case 0x90:
      if (data(2) == 0) fluid_synth_noteoff(s, ch, data(1));
      else fluid_synth_noteon(s, ch, data(1), data(2));
      return;
    case 0xA0: fluid_synth_key_pressure(s, ch, data(1), data(2)); return;
    case 0xB0: fluid_synth_cc(s, ch, data(1), data(2)); return;
    case 0xC0: fluid_synth_program_change(s, ch, data(1)); return;
    case 0xD0: fluid_synth_channel_pressure(s, ch, data(1)); return;
    case 0xE0: fluid_synth_pitch_bend(s, ch, data(1) | data(2) << 7); return;
    default: break;
  }
  if (status == 0xF0 && msg.size() >= 2) {
    // FluidSynth wants the body without F0 and F7; it acts on the GM, GS
    // and XG resets and on tuning messages, and ignores the rest.
    const size_t len = msg.size() - (msg.back() == 0xF7 ? 2 : 1);
    fluid_synth_sysex(s, reinterpret_cast<const char*>(msg.data() + 1), static_cast<int>(len), nullptr,
                      nullptr, nullptr, 0);
  } else if (status == 0xFF) {
    fluid_synth_system_reset(s);
  }
}

void SynthEngine::render(float* left, float* right, int frames) {
  if (frames <= 0) return;
  fluid_synth_write_float(p_->synth, frames, left, 0, 1, right, 0, 1);
  // A reverb tail rings on after the last voice; it ends where it would
  // round to 0 in a 16-bit sample.
  constexpr float kInaudible = 1e-5f;
  if (fluid_synth_get_active_voice_count(p_->synth) != 0) {
    silent_ = false;
    return;
  }
  float peak = 0;
  for (int i = 0; i < frames; ++i) peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
  silent_ = peak < kInaudible;
}

}  // namespace stepstaff::platform
