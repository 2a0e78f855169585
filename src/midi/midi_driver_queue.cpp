// The transmit queue. Handlers append to it and drain it at their end; all
// of it runs holding the interrupt lock, so the queue's state is plain.
//
// A queue that only wrapped would let a burst overtake unsent bytes and make
// them look sent; here a message that does not fit is refused whole. An
// exclusive message that runs out of room is taken back out, unless a drain
// already began sending it: then it loses its F7 and the device's framer
// discards it unfinished.
#include "midi/midi_driver.h"
#include "platform/irq.h"

namespace stepstaff {

uint8_t Midi_transfer[kMidiQueueSize];
uint8_t* Midi_wptr = Midi_transfer;
uint8_t* Midi_rptr = Midi_transfer;
std::atomic<int> MIDI_T{-2};

namespace {

// What the writer knows of the message it is in.
struct WriterState {
  uint8_t status = 0;  // running status for length; 0 = none
  int left = 0;        // data bytes still due in the current message
  bool refused = false;
  bool in_exclusive = false;
  uint8_t* exclusive_start = nullptr;  // its F0, while still unsent
};
WriterState W;

// Data bytes that follow a status byte; -1 for exclusive (up to F7).
int data_length(uint8_t status) {
  if (status < 0xF0) {
    const uint8_t kind = status & 0xF0;
    return (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
  }
  switch (status) {
    case 0xF0: return -1;
    case 0xF1: case 0xF3: return 1;
    case 0xF2: return 2;
    default: return 0;
  }
}

int free_room() {
  const int used = static_cast<int>((Midi_wptr - Midi_rptr + kMidiQueueSize) % kMidiQueueSize);
  return kMidiQueueSize - 1 - used;
}

void store(uint8_t data) {
  *Midi_wptr = data;
  Midi_wptr = inc_mt(Midi_wptr);
}

void begin_message(uint8_t status) {
  const int len = data_length(status);
  W.in_exclusive = (len < 0);
  W.left = len < 0 ? 0 : len;
  W.status = status < 0xF0 ? status : 0;  // system messages cancel running status
  W.refused = free_room() < 1 + W.left;
  W.exclusive_start = (W.in_exclusive && !W.refused) ? Midi_wptr : nullptr;
  if (!W.refused) store(status);
}

void refuse_exclusive() {
  W.refused = true;
  if (W.exclusive_start) Midi_wptr = W.exclusive_start;
  W.exclusive_start = nullptr;
}

void write_data(uint8_t data) {
  if (W.in_exclusive) {
    if (W.refused) return;
    if (free_room() >= 1) store(data);
    else refuse_exclusive();
    return;
  }
  if (W.left == 0) {  // a new message under running status, or a stray byte
    W.left = W.status ? data_length(W.status) : 1;
    W.refused = free_room() < W.left;
  }
  --W.left;
  if (!W.refused && free_room() >= 1) store(data);
  else W.refused = true;
}

}  // namespace

uint8_t* inc_mt(uint8_t* position) {
  ++position;
  return position == Midi_transfer + kMidiQueueSize ? Midi_transfer : position;
}

void MIDI_WRITE(uint8_t data) {
  platform::IrqGuard g;
  if (data >= 0xF8) {  // real-time: a message of its own, even inside others
    // It may not take the room kept for the rest of an accepted message.
    if (free_room() >= 1 + (W.refused ? 0 : W.left)) store(data);
  } else if (data == 0xF7 && W.in_exclusive) {
    if (!W.refused && free_room() < 1) refuse_exclusive();
    if (!W.refused) store(data);
    W.in_exclusive = false;
    W.exclusive_start = nullptr;
    W.refused = false;
    W.status = 0;
  } else if (data >= 0x80) {
    begin_message(data);
  } else {
    write_data(data);
  }
}

void MIDI_READ() {
  platform::IrqGuard g;
  while (Midi_rptr != Midi_wptr) {
    midi_out(*Midi_rptr);
    Midi_rptr = inc_mt(Midi_rptr);
    W.exclusive_start = nullptr;  // sending has begun: it can't be taken back
  }
  MIDI_T = -2;
}

void midi_flush() {
  platform::IrqGuard g;
  if (MIDI_T.load() == -2) {
    MIDI_T = 1;
    MIDI_READ();
  }
}

void reset_midi_queue() {
  platform::IrqGuard g;
  Midi_wptr = Midi_rptr = Midi_transfer;
  MIDI_T = -2;
  W = WriterState{};
}

int midi_queued() {
  platform::IrqGuard g;
  return kMidiQueueSize - 1 - free_room();
}

}  // namespace stepstaff
