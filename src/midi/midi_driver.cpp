// Interface selection, immediate output, the note output operations and the
// installing and masking of the receive handler on the device in use.
#include "midi/midi_driver.h"

#include <cstdio>

#include "platform/irq.h"
#include "platform/machine.h"
#include "platform/midi_device.h"
#include "song/song_info.h"

namespace stepstaff {

int Throu = -2;

std::atomic<int> MIDI_IF{0};
uint16_t DATA_PORT = 0;
uint16_t STATUS_PORT = 0;
uint16_t COMMAND_PORT = 0;
uint8_t INT_VECTOR = 0;
uint8_t INT_MASK = 0;
uint8_t Midi_clock_divisor = 0;

std::atomic<MidiHandler> MIDI_VECTOR{nullptr};
MidiHandler OLD_MIDI_VECTOR = nullptr;
std::atomic<MidiHandler> Midi_clock_int{nullptr};

namespace {
bool Vector_saved = false;
platform::MidiDevice* Last_tried = nullptr;

// The device's receiver: whatever handler is on the line now. Swapping the
// handler is one pointer store, so a handler may swap itself.
void midi_dispatch(uint8_t byte) {
  if (MidiHandler h = MIDI_VECTOR.load()) h(byte);
}

void ignore_byte(uint8_t) {}

void install(MidiHandler handler, bool clear_ring) {
  platform::IrqGuard g;
  platform::MidiDevice* dev = midi_device();
  if (dev) dev->set_masked(true);
  if (!Vector_saved) {
    OLD_MIDI_VECTOR = MIDI_VECTOR.load();
    Vector_saved = true;
  }
  MIDI_VECTOR = handler;
  if (clear_ring) midi_buff_clear();
  if (dev) {
    dev->set_receiver(midi_dispatch);
    dev->set_masked(false);
  }
}
}  // namespace

void set_port_table(int midi_if) {
  if (midi_if == 1) {
    DATA_PORT = kSerialDataPort;
    STATUS_PORT = COMMAND_PORT = 0x32;
    INT_VECTOR = 0x0C;
    INT_MASK = 0x10;
  } else if (midi_if == 2) {
    DATA_PORT = io_data;
    STATUS_PORT = COMMAND_PORT = io_status;
    INT_VECTOR = 0x0E;
    INT_MASK = 0x40;
  }
}

platform::MidiDevice* midi_device() {
  if (!platform::has_machine()) return nullptr;
  if (DATA_PORT == io_data) return &platform::machine().board();
  if (DATA_PORT == kSerialDataPort) return &platform::machine().serial();
  return nullptr;
}

// ---- Output -----------------------------------------------------------------

void midi_out_mmk(uint8_t data) {
  if (platform::has_machine()) platform::machine().board().send(data);
}

void midi_out(uint8_t data) {
  platform::IrqGuard g;  // one byte at a time into the device, in order
  switch (MIDI_IF.load()) {
    case 2:
      midi_out_mmk(data);
      break;
    case 1:
      if (platform::has_machine()) platform::machine().serial().send(data);
      break;
    default:
      break;
  }
}

void midi_out_message(const uint8_t* data, int count) {
  platform::IrqGuard g;
  for (int i = 0; i < count; ++i) midi_out(data[i]);
}

int out_channel(int ch) {
  if (ch < 0 || ch > 15) return -1;
  const int slot = TCH[ch];
  if (slot < 0 || slot > 15) return -1;  // 255: muted
  return INS[slot];
}

void sound_on(uint8_t note, uint8_t level, int ch) {
  const int channel = out_channel(ch);
  if (channel < 0) return;
  const uint8_t msg[3] = {static_cast<uint8_t>(0x90 + channel), note, level};
  midi_out_message(msg, 3);
}

void SOUND_WRITE(uint8_t note, uint8_t level, int ch) {
  const int channel = out_channel(ch);
  if (channel < 0) return;
  platform::IrqGuard g;
  MIDI_WRITE(static_cast<uint8_t>(0x90 + channel));
  MIDI_WRITE(note);
  MIDI_WRITE(level);
}

// ---- Interfaces -------------------------------------------------------------

int set_midi_boad() {
  if (!platform::has_machine()) return -1;
  platform::MidiDevice& board = platform::machine().board();
  Last_tried = &board;
  if (board.is_open()) return 0;
  if (board.open()) return 0;
  // The screen message says only that there is none; the terminal says why.
  std::fprintf(stderr, "stepstaff: no MIDI board: %s\n", board.message().c_str());
  platform::machine().delay_ms(1000);
  return -1;
}

void end_midi_boad() {
  if (!platform::has_machine()) return;
  platform::machine().board().close();
}

void SET_MIDI_CLOCK(uint8_t divisor) { Midi_clock_divisor = divisor; }

int SET_RS232C() {
  if (!platform::has_machine()) return -1;
  platform::MidiDevice& serial = platform::machine().serial();
  Last_tried = &serial;
  if (serial.is_open()) return 0;
  return serial.open() ? 0 : -1;
}

void SET_MIDI_INT() { install(MIDI_RX_INT, true); }

void SET_MIDI_CLOCK_INT() {
  MidiHandler h = Midi_clock_int.load();
  install(h ? h : ignore_byte, false);
}

void set_midi_vector(MidiHandler handler) { MIDI_VECTOR = handler; }

void RESET_MIDI_INT() {
  platform::IrqGuard g;
  if (platform::MidiDevice* dev = midi_device()) dev->set_masked(true);
  MIDI_VECTOR = OLD_MIDI_VECTOR;
}

void DISABLE_MIDI_INT() {
  if (platform::MidiDevice* dev = midi_device()) dev->set_masked(true);
}

void ENABLE_MIDI_INT() {
  if (platform::MidiDevice* dev = midi_device()) dev->set_masked(false);
}

std::string midi_message() {
  if (platform::MidiDevice* dev = midi_device()) {
    const std::string m = dev->message();
    if (!m.empty()) return m;
  }
  return Last_tried ? Last_tried->message() : std::string();
}

namespace {
unsigned Losses_seen = 0;
}

std::string midi_loss_news() {
  const unsigned n = platform::midi_line_losses();
  if (n == Losses_seen) return {};
  Losses_seen = n;
  std::string why = midi_message();
  return why.empty() ? "the MIDI line was lost" : why;
}

void reset_midi_driver() {
  Losses_seen = platform::midi_line_losses();
  platform::IrqGuard g;
  if (platform::MidiDevice* dev = midi_device()) {
    dev->set_masked(true);
    dev->set_receiver(nullptr);
  }
  MIDI_IF = 0;
  DATA_PORT = STATUS_PORT = COMMAND_PORT = 0;
  INT_VECTOR = INT_MASK = 0;
  Midi_clock_divisor = 0;
  MIDI_VECTOR = nullptr;
  OLD_MIDI_VECTOR = nullptr;
  Midi_clock_int = nullptr;
  Vector_saved = false;
  Last_tried = nullptr;
  midi_buff_clear();
  Midi_buff_lost = 0;
  MIDI_RUNNING = 0x90;
  EDITF = 1;
  reset_midi_queue();
}

}  // namespace stepstaff
