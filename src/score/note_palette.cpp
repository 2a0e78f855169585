#include "score/note_palette.h"

#include <vector>

#include "platform/console.h"
#include "platform/irq.h"
#include "score/glyphs.h"
#include "score/staff.h"
#include "screen/color.h"
#include "screen/gdriver.h"
#include "screen/window.h"
#include "song/note_value.h"
#include "song/track.h"

namespace stepstaff {

const int16_t Ont[2][21] = {
    {6, 7, 1, 7, 2, 8, 1, 8, 2, 9, 1, 9, 2},
    {10, 4, 3, 5, 3, 6, 2, 7, 2, 8, 1, 9, 1, 10, 2, 11, 2, 12, 3, 13, 3},
};
uint8_t* Onp_cursol = nullptr;
int8_t ponp = -1;
int8_t pkont = -1;

namespace {

constexpr int kPaletteTop = 379;
constexpr int kPaletteBottom = 399;
constexpr uint8_t kForceBoth = 0xFF;

std::vector<uint8_t> cursol_image;

void put_cursol_at_onp(int onp) { GPUTIMAGE(201 + 20 * (9 - onp), 380, Onp_cursol, kPutXor); }
void put_cursol_at_kont(int kont) { GPUTIMAGE(100 + 20 * (kont - 1), 380, Onp_cursol, kPutXor); }

void put_points(const int16_t* list, int x, int y) {
  for (int i = 0; i < list[0]; ++i) GPSET(x + list[1 + 2 * i], y + list[2 + 2 * i], C_onp);
}

void vline(int x) { GLINE(x, kPaletteTop, x, kPaletteBottom); }

// The record at curd as change_onp rewrites it: notes of the position take
// the template's gate, the last record its step.
ONP changed(const uint8_t* curd, const ONP& cur, bool last) {
  ONP w;
  read_curd(curd, &w);
  w.st = last ? cur.st : 0;
  if (*curd < 0x80) w.gt = cur.gt;
  return w;
}

// The records change_onp rewrites, each with its new form, and the bytes
// the position grows by.
struct Rewrite {
  uint8_t* curd;
  ONP to;
};
long plan(uint8_t* curd, const ONP& cur, std::vector<Rewrite>& out) {
  long growth = 0;
  auto add = [&](uint8_t* p, bool last) {
    ONP w = changed(p, cur, last);
    uint8_t bytes[8];
    growth += encode_onp(w, bytes) - size_of(p);
    out.push_back({p, w});
  };
  while (*curd != kEndOfTrack && st_of(curd) == 0) {
    if (*curd < 0x80) add(curd, false);
    curd += size_of(curd);
  }
  if (*curd != kEndOfTrack && *curd <= 0x80) add(curd, true);
  return growth;
}

}  // namespace

void make_onpcursol() {
  uint16_t size = gimagesize(0, 0, 19, 19);
  cursol_image.assign(size + 2u, 0);
  Onp_cursol = cursol_image.data();
  Onp_cursol[0] = static_cast<uint8_t>(size);
  Onp_cursol[1] = static_cast<uint8_t>(size >> 8);
  nomal_view();
  GFILLCOLOR(C_marker);
  GBAR(0, 0, 24, 110);
  GGETIMAGE(0, 0, 19, 19, Onp_cursol);
  GFILLCOLOR(C_back);
  GBAR(0, 0, 24, 110);
}

void selectarea() {
  nomal_view();
  GLINECOLOR(C_line);
  GLINE(100, kPaletteTop, 160, kPaletteTop);
  GLINE(100, kPaletteBottom, 160, kPaletteBottom);
  GLINE(200, kPaletteTop, 440, kPaletteTop);
  GLINE(200, kPaletteBottom, 440, kPaletteBottom);
  for (int k = 0; k < 10; ++k) {
    int x = 200 + 20 * k;
    GLINECOLOR(C_line);
    vline(x);
    const uint8_t* e = Onpu[9 - k];
    for (int i = 0; i < e[0]; ++i) GPSET(x + e[2 + 2 * i], kPaletteTop + e[3 + 2 * i], C_onp);
  }
  GLINECOLOR(C_line);
  vline(400);
  vline(440);
  for (int x : {100, 120, 140, 160}) vline(x);
  put_points(Ont[0], 100, kPaletteTop);
  put_points(Ont[1], 140, kPaletteTop);
  GFILLCOLOR(C_marker);
  GBAR(401, 380, 439, 398);
}

void onp_select(const ONP* cur) {
  platform::con::gotoxy(1, 18);
  nomal_view();
  int kont = get_kont(cur->gt, cur->st);
  int onp = onp_onty(cur->st);
  bool force = cur->note == kForceBoth;
  if (Onp_cursol) {
    if (!force && onp != ponp && ponp >= 0) put_cursol_at_onp(ponp);
    if (!force && kont != pkont && pkont >= 1) put_cursol_at_kont(pkont);
    if (onp != ponp || force) put_cursol_at_onp(onp);
    if (kont != pkont || force) put_cursol_at_kont(kont);
  }
  ponp = static_cast<int8_t>(onp);
  pkont = static_cast<int8_t>(kont);
  viewport(0, Ch);
}

void edit_onty(int onp) {
  if (onp < 0 || onp > 9) return;
  int kont = get_kont(Cur.gt, Cur.st);
  Cur.onp = static_cast<int8_t>(onp);
  Cur.st = static_cast<int32_t>(onty_step(onp));
  Cur.gt = get_gt(kont, Cur.st);
  onp_select(&Cur);
}

bool change_onp(uint8_t* curd, const ONP* cur) {
  if (!curd || *curd == kEndOfTrack) return true;
  std::vector<Rewrite> todo;
  long growth = plan(curd, *cur, todo);
  // All or nothing: the position is rewritten only when the block has room.
  if (growth > 0 && !room_for(track_of(curd), growth)) return false;
  platform::IrqGuard lock;
  long shift = 0;  // bytes the records after a rewritten one have moved
  for (Rewrite& r : todo) {
    uint8_t* p = r.curd + shift;
    long old_size = size_of(p);
    uint8_t bytes[8];
    int n = encode_onp(r.to, bytes);
    // Rewritten in place: the cursor and play pointers on it stay on it.
    if (!rewrite_record(p, bytes, n)) return false;
    shift += n - old_size;
  }
  return true;
}

void reset_palette() {
  ponp = -1;
  pkont = -1;
}

}  // namespace stepstaff
