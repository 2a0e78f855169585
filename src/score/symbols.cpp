// Marks that are not notes: control-record labels, the end of a track and
// the repeat signs.
#include <cstddef>
#include <initializer_list>

#include "score/glyphs.h"
#include "score/staff.h"
#include "screen/color.h"
#include "screen/gdriver.h"

namespace stepstaff {

namespace {

// The label of a record by its first byte (and a meta record's type), or -1.
int label_of(const uint8_t* curd) {
  int b = curd[0];
  if (b >= 0xA0 && b <= 0xEF) return (b >> 4) - 0xA;
  if (b == 0xF0) return kStatExcl;
  if (b != 0xFF) return -1;
  int type = curd[1];
  if (type >= 1 && type <= 7) return kStatText;
  if (type == 0x51) return kStatTemp;
  if (type == 0x58) return kStatBeat;
  if (type == 0x59) return kStatCode;
  return -1;
}

void bar_segments(int x) {
  GLINECOLOR(C_line);
  GLINE(x, kUpperTop, x, kUpperTop + 24);
  GLINE(x, kLowerTop, x, kLowerTop + 24);
}

void repeat_dots(int x) {
  for (int y : {42, 51, 78, 87}) dot4(x, y, 1);
}

}  // namespace

void put_status(long xn, const uint8_t* curd, int iy) {
  if (iy < 0 || iy > 3) return;
  int label = label_of(curd);
  if (label < 0) return;
  int x = static_cast<int>(step_x(xn)) + 4;
  int y = 20 - 8 * iy;
  const uint8_t* e = Stat[label];
  for (int i = 0; i < e[0]; ++i) GPSET(x + e[1 + 2 * i], y + e[2 + 2 * i], C_onp);
}

void put_eof(long xn) {
  int x = static_cast<int>(step_x(xn)) + 6;
  for (int dx : {0, 3, 4, 5}) bar_segments(x + dx);
}

void dot4(int cx, int cy, int onoff) {
  int c = onoff == 1 ? C_line : C_back;
  for (int dy = 0; dy < 2; ++dy)
    for (int dx = 0; dx < 2; ++dx) GPSET(cx + dx, cy + dy, c);
}

void repeat_start_on(long xn) {
  int px = static_cast<int>(step_x(xn));
  bar_segments(px - 1);
  repeat_dots(px + 4);
}

void repeat_on(long xn) {
  int px = static_cast<int>(step_x(xn));
  bar_segments(px - 1);
  repeat_dots(px - 4);
}

}  // namespace stepstaff
