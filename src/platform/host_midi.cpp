// The board picks its API when it opens: STEPSTAFF_MIDI_API=alsa or jack, or
// by default the ALSA sequencer when it opens and JACK otherwise.
#include "platform/host_midi.h"

#include "platform/alsa_seq_midi.h"
#include "platform/host_midi_ports.h"
#include "platform/irq.h"
#include "platform/jack_midi.h"
#include "platform/serial_midi.h"

namespace stepstaff::platform {

namespace {

class HostBoard : public MidiDevice {
 public:
  ~HostBoard() override { close(); }

  bool open() override {
    if (api_ && api_->is_open()) return true;
    close();
    const std::string want = env_setting("STEPSTAFF_MIDI_API");
    std::string why;
    if (want.empty() || want == "alsa") {
      if (try_api(std::make_unique<AlsaSeqMidiDevice>(), &why)) return true;
    }
    if (want.empty() || want == "jack") {
      if (try_api(std::make_unique<JackMidiDevice>(), &why)) return true;
    }
    if (why.empty()) why = "STEPSTAFF_MIDI_API=" + want + " is not alsa or jack";
    set_message(why);
    return false;
  }

  // Not under the interrupt lock: closing waits for the API's reader thread,
  // which delivers under it.
  void close() override {
    std::unique_ptr<MidiDevice> old;
    {
      IrqGuard g;  // no send is under way while the API goes
      old = std::move(api_);
    }
  }
  bool is_open() const override { return api_ && api_->is_open(); }
  void send(uint8_t byte) override {
    if (api_) api_->send(byte);
  }
  std::string message() const override { return api_ ? api_->message() : MidiDevice::message(); }

 private:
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

  std::unique_ptr<MidiDevice> api_;
};

}  // namespace

std::unique_ptr<MidiDevice> make_host_board() { return std::make_unique<HostBoard>(); }
std::unique_ptr<MidiDevice> make_host_serial() { return std::make_unique<SerialMidiDevice>(); }

}  // namespace stepstaff::platform
