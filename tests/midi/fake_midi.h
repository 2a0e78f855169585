// A machine whose board and serial port record what is sent and take bytes
// fed by the test as if they arrived from outside.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "midi/midi_driver.h"
#include "platform/machine.h"
#include "song/song_info.h"

namespace stepstaff::test {

class FakeDevice : public platform::MidiDevice {
 public:
  bool open() override {
    if (!can_open) message_ = "no such device";
    open_ = can_open;
    ++opens;
    return open_;
  }
  void close() override { open_ = false; }
  bool is_open() const override { return open_; }
  void send(uint8_t b) override { sent.push_back(b); }
  void feed(std::vector<uint8_t> bytes) {
    for (uint8_t b : bytes) deliver(b);
  }

  bool can_open = true;
  int opens = 0;
  std::vector<uint8_t> sent;

 private:
  bool open_ = false;
};

class FakeTimer : public platform::IntervalTimer {
 public:
  void set_handler(std::function<void()>) override {}
  void set_count(uint32_t count) override {
    if (on_count) on_count(count);
  }
  void set_masked(bool m) override { masked_ = m; }
  bool masked() const override { return masked_; }

  std::function<void(uint32_t)> on_count;  // sees every count programmed

 private:
  bool masked_ = true;
};

class FakeMachine : public platform::Machine {
 public:
  std::string name() const override { return "fake"; }
  platform::IntervalTimer& timer() override { return timer_; }
  platform::MidiDevice& board() override { return board_use ? *board_use : board_; }
  platform::MidiDevice& serial() override { return serial_use ? *serial_use : serial_; }
  void delay_ms(int) override {}
  void wait_input(int) override {}
  void pump() override {}
  uint64_t now_us() override { return 0; }
  [[noreturn]] void exit_program(int) override { std::abort(); }

  FakeDevice board_;
  FakeDevice serial_;
  FakeTimer timer_;
  // Real devices in place of the fakes, for the tests on host ports.
  platform::MidiDevice* board_use = nullptr;
  platform::MidiDevice* serial_use = nullptr;
};

// Installs a fresh fake machine and the start values of the driver and the
// channel mapping.
inline FakeMachine& install_fake_machine() {
  auto m = std::make_unique<FakeMachine>();
  FakeMachine& ref = *m;
  platform::install_machine(std::move(m));
  reset_midi_driver();
  reset_song_info();
  return ref;
}

// The same, with the board set up as start-up does it.
inline FakeMachine& install_fake_board() {
  FakeMachine& ref = install_fake_machine();
  set_midi_boad();
  set_port_table(2);
  SET_MIDI_INT();
  MIDI_IF = 2;
  return ref;
}

}  // namespace stepstaff::test
