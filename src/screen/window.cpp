#include "screen/window.h"

#include <algorithm>
#include <cstdlib>

#include "platform/console.h"
#include "platform/display.h"
#include "screen/color.h"
#include "screen/gdriver.h"
#include "screen/image_layout.h"
#include "screen/mouse_driver.h"
#include "screen/text_save.h"

namespace stepstaff {

namespace {

namespace con = platform::con;

SaveAllocator save_alloc = nullptr;

void* take(std::size_t bytes) { return save_alloc ? save_alloc(bytes) : std::malloc(bytes); }

void view_window(const WINDOW* wd) {
  GVIEWPORT(wd->x_base, wd->y_base, wd->x_base + wd->x_width, wd->y_base + wd->y_width);
}

// Saves the window's rectangle; null when the image cannot be had (it would
// not fit the size word, or no memory).
uint8_t* save_graphics(const WINDOW* wd) {
  size_t need = image::bytes_for(int64_t(wd->x_width) + 1, int64_t(wd->y_width) + 1);
  if (wd->x_width < 0 || wd->y_width < 0 || need > 0xFFFF) return nullptr;
  auto* buf = static_cast<uint8_t*>(take(need + image::kSizeWordBytes));
  if (!buf) return nullptr;
  image::write16(buf, uint16_t(need));
  GGETIMAGE(0, 0, wd->x_width, wd->y_width, buf);
  return buf;
}

// The text window's cells, kept on the screen.
CellRect cells_of(const TWINDOW* t) {
  CellRect r{t->x_base, t->y_base, t->x_base + t->x_width, t->y_base + t->y_width};
  r.left = std::clamp(r.left, 1, platform::kTextColumns);
  r.right = std::clamp(r.right, r.left, platform::kTextColumns);
  r.top = std::clamp(r.top, 1, platform::kTextRows);
  r.bottom = std::clamp(r.bottom, r.top, platform::kTextRows);
  return r;
}

void set_text_window(const CellRect& r) { con::window(r.left, r.top, r.right, r.bottom); }

void fill_line_bar(const TWINDOW* t, int n, int color) {
  const WINDOW& wd = t->wd;
  GFILLCOLOR(color);
  GBAR(wd.frame_width, n * 16, wd.x_width - wd.frame_width, (n + 1) * 16);
}

}  // namespace

void set_save_allocator(SaveAllocator alloc) { save_alloc = alloc; }

uint16_t gimagesize(int x1, int y1, int x2, int y2) {
  return uint16_t((x2 - x1 + 8) / 8 * (y2 - y1 + 1) * 4 + 4);
}

void w_open(WINDOW* wd, int mode) {
  CursorHidden hidden;
  viewporttype vp;
  GVIEWSETTING(&vp);
  wd->left = int16_t(vp.left), wd->top = int16_t(vp.top);
  wd->right = int16_t(vp.right), wd->bottom = int16_t(vp.bottom);
  view_window(wd);
  wd->g_buffer = mode == 1 ? save_graphics(wd) : nullptr;
  wd->mode = wd->g_buffer ? 1 : 0;
  GFILLCOLOR(wd->back_color);
  GBAR(0, 0, wd->x_width, wd->y_width);
  wd->sw = 1;
}

void w_close(WINDOW* wd) {
  // A window that is not open (closed, or a template never opened) is left alone.
  if (wd->sw != 1) return;
  CursorHidden hidden;
  view_window(wd);
  GCLEAR();
  if (wd->g_buffer) {
    GPUTIMAGE(0, 0, wd->g_buffer, kPutReplace);
    std::free(wd->g_buffer);
    wd->g_buffer = nullptr;
  }
  GVIEWPORT(wd->left, wd->top, wd->right, wd->bottom);
  wd->sw = -2;
}

void w_frame_write(WINDOW* wd, int width, int color) {
  CursorHidden hidden;
  view_window(wd);
  wd->frame_color = int16_t(color);
  wd->frame_width = int16_t(width);
  GFILLCOLOR(color);
  int w = wd->x_width, h = wd->y_width;
  GBAR(0, 0, w, width);
  GBAR(w - width, 0, w, h);
  GBAR(0, h - width, w, h);
  GBAR(0, 0, width, h);
}

void tw_open(TWINDOW* twd, int mode) {
  con::TextInfo ti = con::info();
  twd->px_base = int16_t(ti.left), twd->py_base = int16_t(ti.top);
  twd->px_width = int16_t(ti.right - ti.left), twd->py_width = int16_t(ti.bottom - ti.top);
  twd->px_cursol = int16_t(ti.cur_x), twd->py_cursol = int16_t(ti.cur_y);
  twd->select_number = 0;
  CellRect r = cells_of(twd);
  set_text_window(r);
  twd->t_buffer = (mode == 2 || mode == 3) ? save_text_under(r, take) : nullptr;
  con::clrscr();
  con::gotoxy(2, 1);

  WINDOW& wd = twd->wd;
  wd.x_base = int16_t((twd->x_base - 1) * platform::kCellWidth);
  wd.y_base = int16_t((twd->y_base - 1) * platform::kCellHeight);
  wd.x_width = int16_t(twd->x_width * platform::kCellWidth);
  wd.y_width = int16_t(twd->y_width * platform::kCellHeight);
  wd.back_color = twd->back_color;
  w_open(&wd, (mode == 1 || mode == 3) ? 1 : 0);
  // The mode says which layers were really saved.
  twd->mode = int16_t((wd.mode == 1 ? 1 : 0) | (twd->t_buffer ? 2 : 0));
  twd->sw = 1;
  w_frame_write(&wd, 5, C_window);
  CursorHidden hidden;
  GFILLCOLOR(C_window);
  GBAR(0, 0, wd.x_width, 16);
}

void tw_close(TWINDOW* twd) {
  if (twd->sw != 1) return;
  CellRect r = cells_of(twd);
  set_text_window(r);
  con::clrscr();
  if (twd->t_buffer) {
    restore_text_under(r, twd->t_buffer);
    std::free(twd->t_buffer);
    twd->t_buffer = nullptr;
  }
  con::window(twd->px_base, twd->py_base, twd->px_base + twd->px_width, twd->py_base + twd->py_width);
  con::gotoxy(twd->px_cursol, twd->py_cursol);
  w_close(&twd->wd);
  twd->sw = -2;
}

void tw_select(TWINDOW* twd, int n) {
  CursorHidden hidden;
  view_window(&twd->wd);
  if (twd->select_number > 0) fill_line_bar(twd, twd->select_number, twd->back_color);
  twd->select_number = int16_t(n);
  if (n > 0) fill_line_bar(twd, n, twd->select_color);
}

int mouse_select(int y_base) {
  if (Mousef != 1) return 0;
  const MouseEvent* e = MOUSE_IN();
  if (e->code == mouse_code::kNone) return 0;
  int y = 0;
  bool moved = false;
  for (; e->code == mouse_code::kMoved; e = MOUSE_IN()) {
    y = e->y;
    moved = true;
  }
  switch (e->code) {
    case mouse_code::kNone: return moved ? (y - y_base) / 16 + 1 : 0;
    case mouse_code::kLeftPressed: return -1;
    case mouse_code::kRightPressed: return -2;
    default: return 0;
  }
}

void clear_mouse_buffer() {
  while (MOUSE_IN()->code != mouse_code::kNone) {
  }
}

}  // namespace stepstaff
