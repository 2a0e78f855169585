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

void MidiDevice::relay_from(MidiDevice& inner) {
  inner.set_receiver([this](uint8_t b) { deliver(b, arrival_us()); });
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

namespace {
// Set only under the interrupt lock, for the length of one delivery.
bool Delivering = false;
uint64_t Delivered_at = 0;
}  // namespace

uint64_t arrival_us() {
  IrqGuard g;
  if (Delivering) return Delivered_at;
  return has_machine() ? machine().now_us() : 0;
}

uint64_t MidiDevice::stamp_now() { return has_machine() ? machine().now_us() : 0; }

void MidiDevice::deliver(uint8_t byte) { deliver(byte, stamp_now()); }

void MidiDevice::deliver(uint8_t byte, uint64_t at) {
  {
    IrqGuard g;  // the mask is tested under the lock, so a masked line drops the byte
    Delivering = true;
    Delivered_at = at;
    if (!masked_ && receiver_) receiver_(byte);
    Delivering = false;
  }
  signal_input();
}

}  // namespace stepstaff::platform
