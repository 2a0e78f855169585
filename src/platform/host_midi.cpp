#include "platform/host_midi.h"

namespace stepstaff::platform {

namespace {
// Stands in until the host ports are built: never opens.
class AbsentDevice : public MidiDevice {
 public:
  bool open() override {
    message_ = "no MIDI device";
    return false;
  }
  void close() override {}
  bool is_open() const override { return false; }
  void send(uint8_t) override {}
};
}  // namespace

std::unique_ptr<MidiDevice> make_host_board() { return std::make_unique<AbsentDevice>(); }
std::unique_ptr<MidiDevice> make_host_serial() { return std::make_unique<AbsentDevice>(); }

}  // namespace stepstaff::platform
