// Viewports of the systems, the empty staves, the margins with clefs and key
// signature, and clearing a system from a position.
#include "score/glyphs.h"
#include "score/staff.h"
#include "score/view.h"
#include "screen/color.h"
#include "screen/gdriver.h"
#include "screen/mouse_driver.h"
#include "song/song_info.h"
#include "song/track.h"

namespace stepstaff {

void (*Mouse_guides_redraw)() = nullptr;

namespace {

int system_of(int ch) { return ((ch % 3) + 3) % 3; }
int system_top(int k) { return kSystemTop + kSystemPitch * k; }

void redraw_mouse_guides() {
  if (Mousef == 1 && Mouse_guides_redraw) Mouse_guides_redraw();
}

// The five lines of a staff from x1 to x2, starting at local y top.
void staff_lines(int x1, int x2, int top) {
  GLINECOLOR(C_line);
  for (int n = 0; n < 5; ++n) GLINE(x1, top + kLinePitch * n, x2, top + kLinePitch * n);
}

struct SignPlace {
  int x, y;
};
constexpr SignPlace kUpperSharps[5] = {{22, 19}, {25, 28}, {28, 16}, {31, 25}, {34, 34}};
constexpr SignPlace kUpperFlats[5] = {{22, 30}, {25, 21}, {28, 33}, {31, 24}, {34, 36}};
constexpr SignPlace kLowerSharps[5] = {{22, 60}, {25, 69}, {28, 57}, {31, 66}, {34, 75}};
constexpr SignPlace kLowerFlats[5] = {{22, 72}, {25, 63}, {28, 75}, {31, 66}, {34, 78}};

}  // namespace

int system_right() { return S_window == 1 ? 463 : 639; }

long step_x(long xn) {
  int division = Division > 0 ? Division : 1;
  return static_cast<long>(static_cast<int64_t>(xn) * Step_size / division);
}

int staff_y(int dk) { return 3 * (35 - dk) - 14; }

void nomal_view() { GVIEWPORT(0, 0, 639, 399); }

void viewport(long xn, int ch) {
  int top = system_top(system_of(ch));
  // A position before the page or past its right edge stops at the edge, so
  // clearing never reaches the margin or the event list beside the score.
  long x = kSystemLeft + step_x(xn < 0 ? 0 : xn);
  if (x > system_right()) x = system_right();
  GVIEWPORT(static_cast<int>(x), top, system_right(), top + kSystemHeight);
}

void gosenfu() {
  int right = S_window == 1 ? 447 : 639;
  nomal_view();
  GLINECOLOR(C_line);
  for (int k = 0; k < 3; ++k) {
    int y0 = 72 + kSystemPitch * k;
    for (int n = 0; n <= 10; ++n)
      if (n != 5) GLINE(51, y0 + kLinePitch * n, right, y0 + kLinePitch * n);
  }
}

void new_page() {
  GVIEWPORT(kSystemLeft, 17, system_right(), 378);
  GBACKCOLOR(C_back);
  GCLEAR();
  nomal_view();
  GFILLCOLOR(C_empty);
  GBAR(2, 16, 637, 32);
  redraw_mouse_guides();
  gosenfu();
  viewport(0, Ch);
}

void chord_header(int chord, int mode) {
  staff_lines(0, 52, kUpperTop);
  for (int i = 0; i < 123; ++i) GPSET(Qnt[2 * i], 30 + Qnt[2 * i + 1], C_line);
  if (mode == 0) {
    staff_lines(0, 52, kLowerTop);
    for (int i = 0; i < 43; ++i) GPSET(Pnt[2 * i], 72 + Pnt[2 * i + 1], C_line);
  }
  bool sharps = chord >= 2 && chord <= 6;
  bool flats = chord >= 7 && chord <= 11;
  int count = sharps ? chord - 1 : flats ? chord - 6 : 0;
  for (int i = 0; i < count; ++i) {
    const SignPlace& u = sharps ? kUpperSharps[i] : kUpperFlats[i];
    sharps ? sharp_on(u.x, u.y) : flat_on(u.x, u.y);
    if (mode != 0) continue;
    const SignPlace& l = sharps ? kLowerSharps[i] : kLowerFlats[i];
    sharps ? sharp_on(l.x, l.y) : flat_on(l.x, l.y);
  }
}

void header(int chord) {
  GBACKCOLOR(C_back);
  for (int k = 0; k < 3; ++k) {
    GVIEWPORT(0, system_top(k), kSystemLeft, system_top(k + 1));
    GCLEAR();
    chord_header(chord, 0);
  }
  nomal_view();
  redraw_mouse_guides();
  viewport(0, Ch);
}

void del_onp(long xn, int ch) {
  if (kSystemLeft + step_x(xn < 0 ? 0 : xn) <= system_right()) {
    viewport(xn, ch);
    GBACKCOLOR(C_back);
    GCLEAR();
  }
  viewport(0, ch);
  // As far as gosenfu draws them, so an edit leaves no gap at the right.
  int right = (S_window == 1 ? 447 : 639) - kSystemLeft;
  staff_lines(0, right, kUpperTop);
  staff_lines(0, right, kLowerTop);
}

void phrase_on() {
  long bar = static_cast<long>(Beat) * Division / 6;
  if (bar <= 0) return;
  GLINECOLOR(C_line);
  for (long xn = bar - static_cast<long>(Top % static_cast<uint32_t>(bar)); xn < Width; xn += bar) {
    int x = static_cast<int>(step_x(xn));
    GLINE(x, kUpperTop, x, kUpperTop + 24);
    GLINE(x, kLowerTop, x, kLowerTop + 24);
  }
}

}  // namespace stepstaff
