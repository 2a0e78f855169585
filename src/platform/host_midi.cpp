// The board picks its API when it opens: STEPSTAFF_MIDI_API=alsa or jack, or
// by default the ALSA sequencer when it opens and JACK otherwise. Its output
// goes to the port the API connected to; when there is none (or with
// STEPSTAFF_MIDI_OUT=builtin) the built-in synthesizer plays it, on JACK's
// audio ports when the board is on JACK and through SDL's audio otherwise.
// The board's own ports are made either way, for other programs.
#include "platform/host_midi.h"

#include <cstdio>

#include "platform/alsa_seq_midi.h"
#include "platform/host_midi_ports.h"
#include "platform/irq.h"
#include "platform/jack_midi.h"
#include "platform/midi_framer.h"
#include "platform/sdl_synth.h"
#include "platform/serial_midi.h"
#include "platform/sound_news.h"
#include "platform/timer_thread.h"

namespace stepstaff::platform {

namespace {

void say_output(const std::string& what) { std::fprintf(stderr, "stepstaff: MIDI out: %s\n", what.c_str()); }

std::string synth_name(const std::string& font) { return "built-in synthesizer (" + font + ")"; }

// is_open() tells whether a MIDI API is open. With the synthesizer alone it
// is false, so a board reset looks for the ports again (a JACK server
// started later, say); open() still succeeds and the output still sounds.
class HostBoard : public MidiDevice {
 public:
  ~HostBoard() override { close(); }

  bool open() override {
    if (api_ && api_->is_open()) return true;
    drop_api();
    const std::string want = env_setting("STEPSTAFF_MIDI_API");
    std::string why;
    if (want.empty() || want == "alsa") {
      auto alsa = std::make_unique<AlsaSeqMidiDevice>();
      AlsaSeqMidiDevice* raw = alsa.get();
      if (try_api(std::move(alsa), &why)) return route_output(raw->output_peer(), "ALSA port ", nullptr);
    }
    if (want.empty() || want == "jack") {
      auto jack = std::make_unique<JackMidiDevice>();
      JackMidiDevice* raw = jack.get();
      if (try_api(std::move(jack), &why)) return route_output(raw->output_peer(), "JACK port ", raw);
    }
    if (why.empty()) why = "STEPSTAFF_MIDI_API=" + want + " is not alsa or jack";
    std::string synth_why;
    if (start_sdl_synth(&synth_why)) return true;
    // No output at all: the board's own failure message carries the reason.
    set_message(why + "; built-in synthesizer: " + synth_why);
    return false;
  }

  void close() override {
    drop_api();
    std::unique_ptr<SdlSynth> old;
    {
      IrqGuard g;
      old = std::move(sdl_);
    }
  }
  bool is_open() const override { return api_ && api_->is_open(); }
  void send(uint8_t byte) override {
    if (api_) api_->send(byte);  // on JACK this feeds a synthesizer on its ports too
    if (!sdl_) return;
    const std::span<const uint8_t> msg = framer_.push(byte);
    if (!msg.empty()) sdl_->send(msg, event_stamp_ns());
  }
  std::string message() const override { return api_ ? api_->message() : MidiDevice::message(); }

 private:
  // Not under the interrupt lock: closing waits for the API's reader thread,
  // which delivers under it.
  void drop_api() {
    std::unique_ptr<MidiDevice> old;
    {
      IrqGuard g;  // no send is under way while the API goes
      old = std::move(api_);
    }
  }

  bool try_api(std::unique_ptr<MidiDevice> api, std::string* why) {
    // The API's bytes come through this device, whose mask and receiver the
    // program sets.
    relay_from(*api);
    api->set_masked(false);
    if (api->open()) {
      IrqGuard g;
      api_ = std::move(api);
      return true;
    }
    *why += (why->empty() ? "" : "; ") + api->message();
    return false;
  }

  // A connected port wins; else the synthesizer plays what the board sends.
  bool route_output(const std::string& peer, const char* kind, JackMidiDevice* jack) {
    const bool builtin = env_setting("STEPSTAFF_MIDI_OUT") == "builtin";
    if (!builtin && !peer.empty()) {
      stop_sdl_synth();
      say_output(kind + peer);
      return true;
    }
    std::string why;
    if (jack) {
      stop_sdl_synth();
      if (jack->attach_synth(&why)) {
        say_output(synth_name(find_soundfont_name()) + " on " + jack->synth_description());
        return true;
      }
    } else if (start_sdl_synth(&why)) {
      return true;
    }
    report_sound("built-in synthesizer: " + why);
    say_output("none connected; other programs may connect to the port stepstaff");
    return true;
  }

  static std::string find_soundfont_name() {
    const std::string path = find_soundfont();
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
  }

  bool start_sdl_synth(std::string* why) {
    if (sdl_) return true;
    std::unique_ptr<SynthEngine> engine = SynthEngine::create(why);
    if (!engine) return false;
    std::unique_ptr<SdlSynth> synth = SdlSynth::open(std::move(engine), why);
    if (!synth) return false;
    say_output(synth_name(synth->soundfont_name()) + " on " + synth->describe());
    IrqGuard g;
    framer_.reset();
    sdl_ = std::move(synth);
    return true;
  }

  void stop_sdl_synth() {
    std::unique_ptr<SdlSynth> old;
    IrqGuard g;
    old = std::move(sdl_);
  }

  std::unique_ptr<MidiDevice> api_;
  std::unique_ptr<SdlSynth> sdl_;
  MidiFramer framer_;
};

}  // namespace

std::unique_ptr<MidiDevice> make_host_board() { return std::make_unique<HostBoard>(); }
std::unique_ptr<MidiDevice> make_host_serial() { return std::make_unique<SerialMidiDevice>(); }

}  // namespace stepstaff::platform
