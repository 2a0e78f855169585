#include "midi/note_pairing.h"

#include "midi/recording_state.h"
#include "platform/irq.h"
#include "song/record.h"

namespace stepstaff {

void NotePairing::reset() {
  *this = NotePairing{};
  platform::IrqGuard g;
  Ring_read = 0;
}

bool NotePairing::take_error() {
  const bool e = error_;
  error_ = false;
  return e;
}

bool NotePairing::find_note_on() {
  for (;; read_ = inc_ptr(read_)) {
    const RingEntry e = Midi_buff_top[read_];
    if (read_ == Midi_buff || e.key == kRingEnd) return false;
    const uint8_t note = e.key & 0xFF, level = e.key >> 8;
    if (note > 0 && note < 0x80 && level > 0) {
      pending_ = true;
      note_ = note, level_ = level;
      on_pos_ = read_, on_cnt_ = e.cnt;
      look_ = inc_ptr(read_);
      gate_found_ = step_found_ = false;
      return true;
    }
  }
}

void NotePairing::look_for_ends() {
  for (; look_ != Midi_buff && !(gate_found_ && step_found_); look_ = inc_ptr(look_)) {
    RingEntry& e = Midi_buff_top[look_];
    if (e.key == kRingEnd) return;
    const uint8_t note = e.key & 0xFF, level = e.key >> 8;
    if (note == 0) {
      error_ = true;
      e.key = kRingUsed;
      if (!gate_found_) gate_found_ = true, gate_cnt_ = e.cnt;
    } else if (level > 0) {
      if (!step_found_) step_found_ = true, step_cnt_ = e.cnt;
    } else if (note == note_ && !gate_found_) {
      gate_found_ = true, gate_cnt_ = e.cnt;
      e.key = kRingUsed;  // it cannot end another note's gate
    }
  }
}

bool NotePairing::next(RecordedNote* out, int stop_cnt) {
  platform::IrqGuard g;
  if (!Midi_buff_top) return false;
  if (!pending_ && !find_note_on()) {
    Ring_read = read_;
    return false;
  }
  Ring_read = on_pos_;
  look_for_ends();
  if (stop_cnt >= 0) {
    if (!gate_found_) gate_found_ = true, gate_cnt_ = static_cast<uint16_t>(stop_cnt);
    if (!step_found_) step_found_ = true, step_cnt_ = static_cast<uint16_t>(stop_cnt);
  }
  if (!gate_found_ || !step_found_) return false;
  out->note = note_;
  out->level = level_;
  const uint32_t gate = cnt_diff(gate_cnt_, on_cnt_);
  out->gate = gate > kMaxGate ? kMaxGate : gate;
  out->step = cnt_diff(step_cnt_, on_cnt_);
  pending_ = false;
  read_ = inc_ptr(on_pos_);
  Ring_read = read_;
  return true;
}

}  // namespace stepstaff
