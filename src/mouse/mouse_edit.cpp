// Left clicks in the score: notes deleted and entered through the song store.
#include "mouse/mouse_edit.h"

#include "score/navigation.h"
#include "song/edit_history.h"
#include "song/meta_records.h"
#include "midi/midi_driver.h"
#include "mouse/mouse_entry.h"
#include "score/accidentals.h"
#include "score/staff.h"
#include "score/view.h"
#include "song/note_value.h"
#include "song/record.h"
#include "song/track.h"

namespace stepstaff {

namespace {

bool note_or_rest(const uint8_t* p) { return *p <= 0x80; }

// The pitch of the staff row at local y t of a system, or -1 where no
// step lies (the lowest and highest rows) or the octave puts it off the
// MIDI range.
int pitch_of_row(int t) {
  int index = (109 - t) / 3;
  if (109 - t < 0 || index > 35 || Onk_code[index] == 255) return -1;
  int note = Onk_code[index] - Oct * 12;
  return note >= 0 && note < 128 ? note : -1;
}

void redraw_from_cursor() {
  redraw_track();
  if (Tonty >= Top && Tonty - Top < static_cast<uint32_t>(Width)) cursol(static_cast<int>(Tonty - Top), 1);
}

// The hover's note is still in the current track, at a note or rest: the
// song may have changed since the hover under keyboard commands.
bool hover_note_valid() {
  uint8_t* p = pos.scurd;
  if (!p || pos.ch != Ch || *p == kEndOfTrack || !note_or_rest(p)) return false;
  uint8_t* top = get_topcurd(Ch);
  uint8_t* end = end_of_track(Ch);
  if (p < top || p >= end) return false;
  for (uint8_t* r = top; r < end; r = inc_curd(r))
    if (r == p) return true;
  return false;
}

}  // namespace

void click_delete() {
  if (!hover_note_valid()) return;
  history_mark("delete");
  uint8_t* p = pos.scurd;
  long st = st_of(p);
  int back = size_of_prv(p);
  uint8_t* before = back > 0 ? p - back : nullptr;
  del_curd(p);
  if (before && st != 0 && st_of(before) == 0 && note_or_rest(before)) {
    ONP r;
    read_curd(before, &r);
    r.st = static_cast<int32_t>(st);
    uint8_t bytes[8];
    int n = encode_onp(r, bytes);
    rewrite_record(before, bytes, n);
  }
  // The cursor stays on its time; its record may have been the one deleted.
  if (get_curd(Tonty, Ch) == 3) {
    Curd = end_of_track(Ch);
    Tonty = get_tonty(Curd);
  } else {
    Curd = Cp.curd;
    Tonty = Cp.tonty;
  }
  Mark.dnk = 0;
  redraw_from_cursor();
}

void click_insert(int y) {
  history_mark("note entry");
  ONP r;
  if (Okf == 1) {
    r.note = 0x80;
    r.level = 0;
  } else {
    int note = pitch_of_row((y - 37) % kSystemPitch);
    if (note < 0) return;
    r.note = static_cast<uint8_t>(note);
    // Level 0 would be a note-off in a file: the note would be lost.
    r.level = Cur.level > 0 ? Cur.level : 1;
  }
  r.gt = Okf == 1 ? 0 : Cur.gt;
  r.onp = Cur.onp;
  bool chord = status == hover::kAtGroup && *Curd != kEndOfTrack;
  r.st = chord ? 0 : Cur.st;
  uint8_t* at = chord ? go_top(entry_point(Curd, Tonty)) : entry_point(Curd, Tonty);
  if (!write_curd(at, r)) return;
  bool sounded = Okf != 1;
  if (sounded) sound_on(r.note, 64, Ch);
  if (static_cast<long long>(Tonty) + r.st - Top >= Width) {
    // The page turns to where the new note ends, and the cursor goes there
    // too: a cursor left behind on the page before would be off the screen.
    Curd = inc_step(at);
    Tonty += static_cast<uint32_t>(r.st);
    Top = Tonty / static_cast<uint32_t>(Width) * static_cast<uint32_t>(Width);
    page_list(Top, Disp_ch);
    cursol(static_cast<int>(Tonty - Top), 1);
  } else {
    redraw_from_cursor();
  }
  if (sounded) sound_on(r.note, 0, Ch);
}

}  // namespace stepstaff
