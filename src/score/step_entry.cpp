// Notes, chords and rests entered at the cursor, and the template's choices.
#include "score/step_entry.h"

#include <cstdio>
#include <string>

#include "midi/midi_driver.h"
#include "platform/console.h"
#include "platform/irq.h"
#include "platform/keyboard.h"
#include "score/accidentals.h"
#include "score/navigation.h"
#include "score/note_palette.h"
#include "score/staff.h"
#include "score/status_line.h"
#include "score/view.h"
#include "song/meta_records.h"
#include "song/note_value.h"
#include "song/record.h"
#include "song/song_info.h"
#include "song/track.h"

namespace stepstaff {

Chord Waon;


namespace {

namespace con = platform::con;

// Columns of the open-chord message now on the screen (0: none shown).
int Waiting_shown = 0;
constexpr int kMessageX = 4, kMessageY = 3;

void clear_open_chord() {
  if (Waiting_shown == 0) return;
  con::TextInfo was = con::info();
  con::gotoxy(kMessageX, kMessageY);
  for (int i = 0; i < Waiting_shown; ++i) con::putch(' ');
  con::gotoxy(was.cur_x, was.cur_y);
  Waiting_shown = 0;
}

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

void close_chord() {
  Waon.mkn = 0;
  Waon.notes = 0;
  Waon.held.reset();
  clear_open_chord();
}

// The chord's notes get the template's gate (a choice made while the keys
// were down counts) and its last note the template's step. Sized first, so
// that a chord that no longer fits is left whole for the caller to take out.
bool give_chord_its_step() {
  long grow = 0;
  uint8_t* p = entry_point(Curd, Tonty);
  for (int i = 0; i < Waon.notes; ++i, p = inc_curd(p)) {
    ONP r;
    read_curd(p, &r);
    r.gt = Cur.gt;
    if (i + 1 == Waon.notes) r.st = Cur.st;
    uint8_t bytes[8];
    grow += encode_onp(r, bytes) - size_of(p);
  }
  if (grow > 0 && !room_for(Ch, grow)) return false;
  platform::IrqGuard guard;
  p = entry_point(Curd, Tonty);
  for (int i = 0; i < Waon.notes; ++i) {
    ONP r;
    read_curd(p, &r);
    r.gt = Cur.gt;
    if (i + 1 == Waon.notes) r.st = Cur.st;
    uint8_t bytes[8];
    int n = encode_onp(r, bytes);
    int old = size_of(p);
    if (!rewrite_record(p, bytes, n)) return false;
    Waon.curd += n - old;  // stays behind the chord's last note
    p += n;
  }
  return true;
}

// A note that does not fit refuses the whole chord: the notes already in
// are taken out, and the keys still down no longer hold the editor.
void refuse_chord(uint8_t note) {
  withdraw_chord();
  Waon.refused |= Waon.held;
  Waon.refused.set(note);
  close_chord();
}

// Gates are kept to what a record holds; the first time a choice meets the
// limit the user is told, once.
bool Gate_kept_shown = false;

void report_gate_kept() {
  if (!gate_was_kept() || Gate_kept_shown) return;
  Gate_kept_shown = true;
  con::TextInfo was = con::info();
  con::gotoxy(kMessageX, kMessageY);
  con::cputs("gate kept at 16383");
  con::gotoxy(was.cur_x, was.cur_y);
}

}  // namespace

void reset_step_entry() {
  Gate_kept_shown = false;
  Waon = Chord{};
  Throu = -2;
  Waiting_shown = 0;
}

bool chord_open() { return Waon.mkn > 0; }

void abandon_chord() {
  Waon.refused.reset();
  if (!chord_open()) return;
  withdraw_chord();
  close_chord();
}

bool esc_abandons_chord() {
  if (!chord_open() && Waon.refused.none()) return false;
  auto& kb = platform::keyboard();
  if (kb.peek_raw() != platform::scan::kEsc) return false;
  kb.read();
  abandon_chord();
  return true;
}

void note_name(uint8_t note, char* out) {
  static const char* const kNames[12] = {"C", "C#", "D", "D#", "E", "F",
                                         "F#", "G", "G#", "A", "A#", "B"};
  std::snprintf(out, 5, "%s%d", kNames[note % 12], note / 12 - 1);
}

void show_open_chord() {
  if (!chord_open()) return;
  std::string text = "waiting for key release:";
  for (int n = 0; n < 128; ++n) {
    if (!Waon.held[n]) continue;
    char name[5];
    note_name(static_cast<uint8_t>(n), name);
    text += ' ';
    text += name;
  }
  if (text.size() > 76) text.resize(76);
  clear_open_chord();
  con::TextInfo was = con::info();
  con::gotoxy(kMessageX, kMessageY);
  con::cputs(text.c_str());
  con::gotoxy(was.cur_x, was.cur_y);
  Waiting_shown = static_cast<int>(text.size());
}

void choose_length(int n) {
  if (n < 0 || n > 9) return;
  edit_onty(n);
  report_gate_kept();
}

void choose_gate(int kont) {
  Cur.gt = get_gt(kont, Cur.st);
  onp_select(&Cur);
  report_gate_kept();
}

void note_press(uint8_t note, uint8_t level) {
  if (Throu == 1) sound_on(note, level, Ch);
  if (note >= 128) return;
  // A refused key pressed again lost its release: the refused chord is over.
  if (Waon.refused[note]) Waon.refused.reset();
  if (Waon.refused.any()) {
    Waon.refused.set(note);
    return;
  }
  if (Waon.mkn == 0) {
    Waon.curd = entry_point(Curd, Tonty);
    Waon.level = level;
    Waon.notes = 0;
    Waon.held.reset();
  }
  if (Waon.held[note]) return;
  ONP r;
  r.note = note;
  r.level = Waon.level;
  r.gt = Cur.gt;
  r.st = 0;
  r.onp = Cur.onp;
  if (!write_curd(Waon.curd, r)) {
    refuse_chord(note);
    return;
  }
  Waon.curd = inc_curd(Waon.curd);
  Waon.held.set(note);
  ++Waon.mkn;
  ++Waon.notes;
}

void note_release(uint8_t note) {
  if (Throu == 1) sound_on(note, 0, Ch);
  if (note >= 128) return;
  if (Waon.refused[note]) {
    Waon.refused.reset(note);
    return;
  }
  if (Waon.mkn == 0 || !Waon.held[note]) return;
  Waon.held.reset(note);
  if (--Waon.mkn > 0) {
    if (Waiting_shown != 0) show_open_chord();
    return;
  }
  if (!give_chord_its_step()) {
    withdraw_chord();
    close_chord();
    return;
  }
  close_chord();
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
  ONP was = Cur;
  read_curd(Curd, &Cur);
  // A chord member's own step is 0: the length is the whole position's, and
  // without one the user's choice stays.
  if (Cur.st == 0) {
    long s = get_step(Curd);
    if (s > 0) {
      Cur.st = static_cast<int32_t>(s);
    } else {
      Cur.st = was.st;
      Cur.onp = was.onp;
    }
  }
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
