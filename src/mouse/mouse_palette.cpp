// The note value palette as buttons, the note/rest toggle beside it, and the
// arrows of the status band and the track buttons.
#include "score/navigation.h"
#include "screen/mouse_driver.h"
#include "mouse/mouse_entry.h"
#include "score/glyphs.h"
#include "score/note_palette.h"
#include "score/staff.h"
#include "screen/color.h"
#include "screen/gdriver.h"
#include "song/note_value.h"
#include "song/song_info.h"
#include "song/track.h"

namespace stepstaff {

namespace {

struct Pt {
  int x, y;
};

template <int N>
void polygon(const Pt (&p)[N], bool closed = true) {
  for (int i = 0; i + 1 < N; ++i) GLINE(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y);
  if (closed) GLINE(p[N - 1].x, p[N - 1].y, p[0].x, p[0].y);
}

void articulation(int x) {
  int kont = x <= 120 ? 1 : x <= 140 ? 2 : 3;
  Cur.gt = get_gt(kont, Cur.st);
  onp_select(&Cur);
}

void note_value(int x) {
  int onp = 9 - (x - 200) / 20;
  Cur.onp = static_cast<int8_t>(onp);
  Cur.st = static_cast<int32_t>(onty_step(onp));
  Cur.gt = get_gt(2, Cur.st);
  onp_select(&Cur);
}

void entry_mode(int x) {
  int mode = (x - 450) / 20;
  if (mode == Okf) return;
  onp_kyuf();
  Okf = mode;
  MOUSE_PLANE(mode == 1 ? 1 : 2);
}

}  // namespace

void onp_selecter(int x) {
  bool articulation_field = x >= 101 && x <= 160;
  bool value_field = x >= 201 && x <= 399;
  bool mode_field = x >= 451 && x <= 489;
  if (!articulation_field && !value_field && !mode_field) return;
  {
    CursorHidden hidden;
    nomal_view();
    if (articulation_field) articulation(x);
    if (value_field) note_value(x);
    if (mode_field) entry_mode(x);
    set_channel(Ch);
  }
  if (Rx != 0) MOUSE_XY(Rx, Ry);
  Rx = Ry = 0;
}

void mouse_disp() {
  nomal_view();
  GFILLCOLOR(C_back);
  GBAR(450, 379, 489, 399);
  GLINECOLOR(C_line);
  GLINE(450, 379, 490, 379);
  GLINE(450, 399, 490, 399);
  for (int x = 450; x <= 490; x += 20) GLINE(x, 379, x, 399);
  const uint8_t* n = Onpu[4];
  for (int i = 0; i < n[0]; ++i) GPSET(450 + n[2 + 2 * i], 379 + n[3 + 2 * i], C_onp);
  const uint8_t* r = Kyuf[4];
  for (int i = 0; i < r[0]; ++i) GPSET(470 + r[1 + 2 * i], 379 + r[2 + 2 * i], C_onp);
  if (Onp_cursol) GPUTIMAGE(450 + 20 * Okf, 380, Onp_cursol, kPutXor);
  set_channel(Ch);
}

void onp_kyuf() {
  if (!Onp_cursol) return;
  GPUTIMAGE(450, 380, Onp_cursol, kPutXor);
  GPUTIMAGE(470, 380, Onp_cursol, kPutXor);
}

void mouse_arrow() {
  nomal_view();
  GLINECOLOR(C_marker);
  polygon({{7, 31}, {2, 25}, {7, 19}}, false);
  GLINE(7, 31, 7, 29);
  GLINE(7, 19, 7, 21);
  polygon({{6, 25}, {11, 31}, {11, 28}, {17, 28}, {17, 22}, {11, 22}, {11, 19}});
  polygon({{22, 25}, {27, 31}, {27, 28}, {33, 28}, {33, 22}, {27, 22}, {27, 19}});
  polygon({{617, 25}, {612, 31}, {612, 28}, {606, 28}, {606, 22}, {612, 22}, {612, 19}});
  polygon({{633, 25}, {628, 31}, {628, 28}, {622, 28}, {622, 22}, {628, 22}, {628, 19}});
  polygon({{632, 31}, {637, 25}, {632, 19}}, false);
  GLINE(632, 31, 632, 29);
  GLINE(632, 19, 632, 21);
  set_channel(Ch);
}

void mouse_arrow_y() {
  nomal_view();
  GLINECOLOR(C_marker);
  polygon({{10, 34}, {4, 39}, {7, 39}, {7, 47}, {13, 47}, {13, 39}, {16, 39}});
  polygon({{10, 395}, {16, 390}, {13, 390}, {13, 382}, {7, 382}, {7, 390}, {4, 390}});
  set_channel(Ch);
}

}  // namespace stepstaff
