// Pairs the recording ring's events into notes: a note-on with the note-off
// that ends its gate and the next note-on that ends its step.
#pragma once
#include <cstdint>

namespace stepstaff {

struct RecordedNote {
  uint8_t note = 0, level = 0;
  uint32_t gate = 0, step = 0;
};

class NotePairing {
 public:
  // From the ring's start, no note pending.
  void reset();
  // Walks the entries that have come; true with the note when one is
  // complete. With stop_cnt (the tick recording stopped at, or -1 while it
  // runs) a missing end is taken at that tick, so the last notes are kept.
  bool next(RecordedNote* out, int stop_cnt = -1);
  // A note number 0 was seen since the last call.
  bool take_error();

 private:
  bool find_note_on();
  void look_for_ends();

  int read_ = 0;  // the first entry not yet passed over
  bool pending_ = false;
  uint8_t note_ = 0, level_ = 0;
  int on_pos_ = 0;
  uint16_t on_cnt_ = 0;
  int look_ = 0;  // the next entry to look at after the note-on
  bool gate_found_ = false, step_found_ = false;
  uint16_t gate_cnt_ = 0, step_cnt_ = 0;
  bool error_ = false;
};

}  // namespace stepstaff
