// Which part of the score lies under a point: a note, a time group, a free
// place, the end of a track or nothing shown.
#include "mouse/mouse_entry.h"
#include "score/accidentals.h"
#include "score/staff.h"
#include "score/view.h"
#include "song/record.h"
#include "song/song_info.h"
#include "song/track.h"

namespace stepstaff {

namespace {

constexpr int kScoreTop = 37, kScoreBottom = 379, kTimeLeft = 62;

bool note_or_rest(const uint8_t* p) { return *p <= 0x80; }

}  // namespace

int drawn_step(uint8_t note) {
  if (note >= 0x80) return 0;
  int index = Oct * 12 + note;
  if (index < 0 || index > 61) return 0;
  int step = Dnk_code[index] & 0xFF;
  int h = hanon(note);
  if (h == kFlat || h == kRaised) ++step;
  return step;
}

int mouse_position_check(int x, int y, position* p) {

  if (y < kScoreTop || y > kScoreBottom) return hover::kOutside;
  int ch = (y - kScoreTop) / kSystemPitch + Disp_ch;
  // Only the three tracks of the page, and only tracks the song has.
  if (ch > 15 || ch > Disp_ch + 2) return hover::kOutside;
  uint32_t time = Top;
  int division = Division > 0 ? Division : 1;
  if (x >= kTimeLeft && Step_size > 0)
    time = Top + static_cast<uint32_t>(static_cast<int64_t>(x - kTimeLeft) * division / Step_size);
  int code = get_curd(time, ch);
  if (code == 3) return hover::kOutside;
  // A group that starts past the page's right edge is not under the mouse:
  // the cursor would leave the page.
  if (Cp.tonty < Top || Cp.tonty - Top >= static_cast<uint32_t>(Width)) return hover::kOutside;
  p->ch = ch;
  p->curd = p->scurd = Cp.curd;
  p->tonty = Cp.tonty;
  int step = (kSystemPitch - (y - kScoreTop) % kSystemPitch - 5) / 3;
  p->note = static_cast<uint8_t>(step < 0 ? 255 : step);
  if (*p->curd == stepstaff::kEndOfTrack) return hover::kEndOfTrack;
  if (x < kTimeLeft - 1) return hover::kFreePlace;
  if (static_cast<uint64_t>(p->tonty - time) * Step_size / division >= 8) return hover::kFreePlace;
  if (*p->curd == 0x80) return hover::kOnNote;
  uint8_t* r = go_top(p->curd);
  if (*r == stepstaff::kEndOfTrack) {
    p->curd = p->scurd = r;
    p->note = 253;
    return hover::kEndOfTrack;
  }
  for (; *r != stepstaff::kEndOfTrack; r = inc_curd(r)) {
    if (note_or_rest(r) && *r < 0x80 && drawn_step(*r) == p->note) {
      p->scurd = r;
      return hover::kOnNote;
    }
    if (st_of(r) > 0) break;
  }
  return hover::kAtGroup;
}

}  // namespace stepstaff
