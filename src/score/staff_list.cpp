// One track's staff, time position by time position: repeat signs, the end
// mark, labels of control records, the marked area, then the notes of the
// position sorted by pitch with one stem direction.
#include <utility>

#include "midi/recording_state.h"
#include "score/accidentals.h"
#include "score/staff.h"
#include "score/view.h"
#include "song/track.h"

namespace stepstaff {

void (*Area_column_on)(long xn) = nullptr;
void (*Mark_on)(long xn, const uint8_t* curd) = nullptr;

namespace {

constexpr uint8_t kRepeatEnd = 0xF4;
constexpr uint8_t kRepeatStart = 0xF5;

// The drawn staff position of a note, or -1 when it lies outside the staff.
int drawn_position(uint8_t note) {
  int index = Oct * 12 + note;
  if (index < 0 || index > 60) return -1;
  int dk = Dnk_code[index];
  int cls = hanon(note);
  return cls == kFlat || cls == kRaised ? dk + 1 : dk;
}

struct Chord {
  uint8_t notes[kMaxChord];
  int n = 0;
  void sort() {
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j)
        if (notes[i] > notes[j]) std::swap(notes[i], notes[j]);
  }
};

// Draws the chord: members first without flags, the note that carries the
// stem's end last with the position's real step.
void draw_chord(long xn, Chord& chord, const ONP& last) {
  if (chord.n == 0) return;
  chord.sort();
  // A lowest note outside the staff has no position; its stems go up.
  int dk = drawn_position(chord.notes[0]);
  bool down = chord.notes[0] < 0x80 && dk >= 28;
  ONP cur = last;
  ONP member = last;
  member.st = 0;
  int first = down ? 1 : 0;
  int end = down ? chord.n : chord.n - 1;
  for (int i = first; i < end; ++i) {
    member.note = chord.notes[i];
    set_onp(xn, &member, down ? -2 : 1);
  }
  cur.note = chord.notes[down ? 0 : chord.n - 1];
  set_onp(xn, &cur, down ? -2 : 1);
}

bool in_marked_area(const uint8_t* curd) {
  return S_marker && E_marker && S_marker <= curd && curd < E_marker;
}

}  // namespace

void list_out(long xn, uint8_t* curd) {
  phrase_on();
  if (!curd) return;
  while (xn < Width) {
    uint8_t* first = curd;  // a mark may stand on any record of the position
    if (*curd == kRepeatEnd) {
      repeat_on(xn);
      curd += size_of(curd);
    }
    if (*curd == kRepeatStart) {
      repeat_start_on(xn);
      curd += size_of(curd);
    }
    if (*curd == kEndOfTrack) {
      if (REALTIMEF == -2) put_eof(xn);
      if (Mark_on) Mark_on(xn, first);
      return;
    }
    // Labels stack upwards; one that ends the position stays for the read
    // below, which takes its step.
    for (int iy = 0; *curd >= 0xA0 && *curd != kEndOfTrack; ++iy) {
      put_status(xn, curd, iy);
      if (st_of(curd) != 0) break;
      curd += size_of(curd);
    }
    if (*curd == kEndOfTrack) continue;
    if (in_marked_area(curd) && Area_column_on) Area_column_on(xn);
    if (Mark_on) Mark_on(xn, first);

    Chord chord;
    ONP last;
    for (;;) {
      read_curd(curd, &last);
      if (*curd <= 0x80 && chord.n < kMaxChord) chord.notes[chord.n++] = *curd;
      long st = st_of(curd);
      curd += size_of(curd);
      if (st != 0 || *curd == kEndOfTrack) break;
    }
    draw_chord(xn, chord, last);
    xn += last.st;
  }
}

}  // namespace stepstaff
