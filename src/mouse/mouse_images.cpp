// The note marker and the guide lines drawn over a staff while the mouse
// hovers, kept as images and put on in exclusive-or so that drawing them
// again takes them away.
#include <vector>

#include "score/navigation.h"
#include "mouse/mouse_entry.h"
#include "score/glyphs.h"
#include "score/staff.h"
#include "score/view.h"
#include "screen/color.h"
#include "screen/gdriver.h"
#include "screen/window.h"
#include "song/track.h"

namespace stepstaff {

namespace {

std::vector<uint8_t> Mouse_marker, Upper_line_L, Upper_line_S, Lower_line_L, Lower_line_S,
    Mid_line_L, Mid_line_S;

void save(int x2, int y2, std::vector<uint8_t>& buf, int x1 = 0, int y1 = 0) {
  uint16_t size = gimagesize(x1, y1, x2, y2);
  buf.assign(size + 2u, 0);
  buf[0] = static_cast<uint8_t>(size);
  buf[1] = static_cast<uint8_t>(size >> 8);
  GGETIMAGE(x1, y1, x2, y2, buf.data());
}

void put(int x, int y, const std::vector<uint8_t>& wide, const std::vector<uint8_t>& narrow) {
  const std::vector<uint8_t>& img = S_window == 1 ? narrow : wide;
  if (!img.empty()) GPUTIMAGE(x, y, img.data(), kPutXor);
}

void guide(int ch, int on_off, int& flag, void (*draw)()) {
  if ((on_off == 1) == (flag == 1)) return;
  set_channel(ch);
  draw();
  flag = on_off == 1 ? 1 : 0;
  set_channel(Ch);
}

}  // namespace

// Drawn on colour 0, so that putting an image in exclusive-or changes only
// its own pixels.
void get_mouse_marker() {
  nomal_view();
  GBACKCOLOR(0);
  GCLEAR();
  const uint8_t* e = Onpu[4];
  for (int i = 0; i < e[0]; ++i) GPSET(e[2 + 2 * i], e[3 + 2 * i], C_check_mark);
  save(8, 18, Mouse_marker, 2, 14);
  GCLEAR();
  GLINECOLOR(C_outline);
  for (int y = 5; y <= 29; y += 6) GLINE(0, y, 576, y);
  save(575, 30, Upper_line_L);
  save(383, 30, Upper_line_S);
  save(575, 12, Lower_line_L);
  save(383, 12, Lower_line_S);
  save(575, 6, Mid_line_L);
  save(383, 6, Mid_line_S);
  GBACKCOLOR(C_back);
  GCLEAR();
}

void up_line() { put(0, 0, Upper_line_L, Upper_line_S); }
void down_line() { put(0, 96, Lower_line_L, Lower_line_S); }
void mid_line() { put(0, 60, Mid_line_L, Mid_line_S); }

void uline(int ch, int on_off) { guide(ch, on_off, Psu, up_line); }
void dline(int ch, int on_off) { guide(ch, on_off, Psd, down_line); }
void mline(int ch, int on_off) { guide(ch, on_off, Psm, mid_line); }

void delete_line() {
  uline(Pch, -2);
  dline(Pch, -2);
  mline(Pch, -2);
}

void note_marker_on(uint8_t dnk, int x) {
  set_channel(Ch);
  int y = 105 - 3 * dnk;
  if (!Mouse_marker.empty()) GPUTIMAGE(x, y, Mouse_marker.data(), kPutXor);
  Mark = NoteMarker{dnk, Ch, x, y};
}

void note_marker_off() {
  if (Mark.dnk == 0) return;
  set_channel(Mark.ch);
  if (!Mouse_marker.empty()) GPUTIMAGE(Mark.x, Mark.y, Mouse_marker.data(), kPutXor);
  Mark.dnk = 0;
  set_channel(Ch);
}

}  // namespace stepstaff
