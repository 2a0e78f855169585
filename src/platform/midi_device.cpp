#include "platform/midi_device.h"

#include <atomic>
#include <cstdio>

#include "platform/irq.h"
#include "platform/machine.h"

namespace stepstaff::platform {

void MidiDevice::set_receiver(Receiver r) {
  IrqGuard g;
  receiver_ = std::move(r);
}

void MidiDevice::set_masked(bool m) {
  IrqGuard g;
  masked_ = m;
}

std::string MidiDevice::message() const {
  std::lock_guard<std::mutex> l(message_mutex_);
  return message_;
}

void MidiDevice::set_message(const std::string& m) {
  std::lock_guard<std::mutex> l(message_mutex_);
  message_ = m;
}

namespace {
std::atomic<unsigned> Line_losses{0};
}

void MidiDevice::announce_loss(const std::string& m) {
  set_message(m);
  std::fprintf(stderr, "stepstaff: %s\n", m.c_str());
  Line_losses.fetch_add(1);
  wake_machine();
}

unsigned midi_line_losses() { return Line_losses.load(); }

void MidiDevice::deliver(uint8_t byte) {
  IrqGuard g;  // the mask is tested under the lock, so a masked line drops the byte
  if (!masked_ && receiver_) receiver_(byte);
  signal_input();
}

}  // namespace stepstaff::platform
