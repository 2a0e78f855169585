// Notes, chords and rests entered at the cursor, and the template's choices.
#include "editor/step_entry.h"

#include "editor/navigation.h"
#include "editor/view.h"
#include "files/meta_records.h"
#include "midi/midi_driver.h"
#include "platform/irq.h"
#include "score/accidentals.h"
#include "score/note_palette.h"
#include "score/note_value.h"
#include "score/staff.h"
#include "score/status_line.h"
#include "song/record.h"
#include "song/song_info.h"
#include "song/track.h"

namespace stepstaff {

Chord Waon;
int Throu = -2;

void reset_step_entry() {
  Waon = Chord{};
  Throu = -2;
}

bool chord_open() { return Waon.mkn > 0; }

void forget_chord() {
  Waon.mkn = 0;
  Waon.held.reset();
}

void choose_length(int n) {
  if (chord_open() || n < 0 || n > 9) return;
  edit_onty(n);
}

void choose_gate(int kont) {
  Cur.gt = get_gt(kont, Cur.st);
  onp_select(&Cur);
}

void note_press(uint8_t note, uint8_t level) {
  if (Throu == 1) sound_on(note, level, Ch);
  if (Waon.mkn == 0) {
    Waon.curd = entry_point(Curd, Tonty);
    Waon.level = level;
    Waon.gt = Cur.gt;
    Waon.held.reset();
  }
  if (note >= 128 || Waon.held[note]) return;
  ONP r;
  r.note = note;
  r.level = Waon.level;
  r.gt = Waon.gt;
  r.st = 0;
  r.onp = Cur.onp;
  if (!write_curd(Waon.curd, r)) return;
  Waon.curd = inc_curd(Waon.curd);
  Waon.held.set(note);
  ++Waon.mkn;
}

namespace {

// Takes the notes of the open chord out again.
void withdraw_chord() {
  platform::IrqGuard guard;
  uint8_t* first = entry_point(Curd, Tonty);
  while (Waon.curd > first) {
    int n = size_of(first);
    del_curd(first);
    Waon.curd -= n;
  }
}

// The chord's last note gets the template's step; a step that needs more
// bytes than the old 0 moves the rest of the song up.
bool give_chord_its_step() {
  uint8_t* last = dec_curd(Waon.curd);
  ONP r;
  read_curd(last, &r);
  r.st = Cur.st;
  uint8_t bytes[8];
  int grow = encode_onp(r, bytes) - size_of(last);
  if (grow == 0) {
    platform::IrqGuard guard;
    write_over_curd(last, r);
    return true;
  }
  if (!room_for(Ch, grow)) return false;
  platform::IrqGuard guard;
  del_curd(last);
  return write_curd(last, r);
}

}  // namespace

void note_release(uint8_t note) {
  if (Throu == 1) sound_on(note, 0, Ch);
  if (Waon.mkn == 0 || note >= 128 || !Waon.held[note]) return;
  Waon.held.reset(note);
  if (--Waon.mkn > 0) return;
  if (!give_chord_its_step()) {
    withdraw_chord();
    return;
  }
  input_end();
}

void enter_rest() {
  if (chord_open()) return;
  ONP r;
  r.note = 0x80;
  r.level = 0;
  r.gt = 0;
  r.st = Cur.st;
  r.onp = Cur.onp;
  if (!write_curd(entry_point(Curd, Tonty), r)) return;
  input_end();
}

void input_end() {
  Curd = inc_step(Curd);
  redraw_track();
  long long next = static_cast<long long>(Tonty) + Cur.st;
  if (next - Top < Width) {
    cursol_inc(Tonty, Cur.st);
  } else {
    Top = static_cast<uint32_t>(next / Width * Width);
    page_list(Top, Disp_ch);
    cursol(static_cast<int>(next - Top), 1);
  }
  Tonty += Cur.st;
}

void increment() {
  if (chord_open() || *Curd == kEndOfTrack) return;
  long s = get_step(Curd);
  long long next = static_cast<long long>(Tonty) + s;
  if (next - Top < Width) {
    cursol_inc(Tonty, s);
  } else {
    Top = static_cast<uint32_t>(next / Width * Width);
    page_list(Top, Disp_ch);
    cursol(static_cast<int>(next - Top), 1);
  }
  Tonty += s;
  Curd = inc_step(Curd);
}

void decrement() {
  if (chord_open() || Tonty == 0) return;
  Curd = dec_step(Curd);
  long s = get_step(Curd);
  long long prev = static_cast<long long>(Tonty) - s;
  if (prev >= Top) {
    cursol_inc(Tonty, -s);
  } else {
    Top = static_cast<uint32_t>(prev / Width * Width);
    page_list(Top, Disp_ch);
    cursol(static_cast<int>(prev - Top), 1);
  }
  Tonty -= s;
}

void delete_() {
  if (chord_open() || *Curd == kEndOfTrack) return;
  del_step(Curd);
  // Drawn again even when the cursor is now at the end, so the end mark
  // comes back.
  redraw_track();
  cursol(static_cast<int>(Tonty - Top), 1);
  new_onp();
}

void back_delete() {
  if (chord_open()) return;
  decrement();
  delete_();
}

void new_onp() {
  read_curd(Curd, &Cur);
  onp_select(&Cur);
  level_report();
}

void relength() {
  if (chord_open() || *Curd == kEndOfTrack) return;
  bool done = change_onp(Curd, &Cur);
  redraw_track();
  cursol(static_cast<int>(Tonty - Top), 1);
  if (done) increment();
}

void level_up() {
  if (Cur.level < 127) ++Cur.level;
  level_report();
}

void level_down() {
  if (Cur.level > 0) --Cur.level;
  level_report();
}

}  // namespace stepstaff
