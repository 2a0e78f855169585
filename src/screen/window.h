// Windows laid over the score: a graphic rectangle (WINDOW) and a text
// window in cells with its graphic window beneath (TWINDOW). Each can save
// what lies under it and put it back on closing; windows nest and are closed
// in the reverse order of opening.
#pragma once
#include <cstddef>
#include <cstdint>

namespace stepstaff {

struct WINDOW {
  int16_t x_base = 0, y_base = 0;    // top-left corner, screen pixels
  int16_t x_width = 0, y_width = 0;  // covers x_base..x_base + x_width inclusive
  int16_t back_color = 0;
  int16_t mode = 0;  // 1: save the graphics beneath
  int16_t left = 0, right = 0, top = 0, bottom = 0;  // the opener's viewport
  int16_t frame_width = 0;
  int16_t frame_color = 0;
  uint8_t* g_buffer = nullptr;  // size word, then the image
  int16_t sw = 0;               // 1 open, -2 closed
};

struct TWINDOW {
  TWINDOW() = default;
  // A dialog's template: position and size, every other field 0.
  constexpr TWINDOW(int x, int y, int w, int h)
      : x_base(int16_t(x)), y_base(int16_t(y)), x_width(int16_t(w)), y_width(int16_t(h)) {}

  int16_t x_base = 0, y_base = 0;    // top-left cell, 1-based
  int16_t x_width = 0, y_width = 0;  // spans x_base..x_base + x_width
  int16_t back_color = 0;
  int16_t select_color = 0;
  int16_t select_number = 0;  // highlighted line, 0 for none
  int16_t mode = 0;           // 0 save nothing, 1 graphics, 2 text, 3 both
  int16_t px_base = 0, py_base = 0, px_width = 0, py_width = 0;  // the opener's text window
  int16_t px_cursol = 0, py_cursol = 0;
  uint32_t* t_buffer = nullptr;  // 4 bytes a cell
  WINDOW wd;
  int16_t sw = 0;
};

// Bytes to save the rectangle, as a 16-bit number; the save buffer is this
// plus 2 for the size word.
uint16_t gimagesize(int x1, int y1, int x2, int y2);

void w_open(WINDOW* wd, int mode);
void w_close(WINDOW* wd);
void w_frame_write(WINDOW* wd, int width, int color);

void tw_open(TWINDOW* twd, int mode);
void tw_close(TWINDOW* twd);
void tw_select(TWINDOW* twd, int select_number);

// One mouse event for a dialog: 0 none, a line number (the title row is 1)
// when only movement came, -1 a left press, -2 a right press.
int mouse_select(int y_base);
void clear_mouse_buffer();

// Where save buffers come from (malloc unless replaced; null restores it). A
// buffer that cannot be had opens the window without saving that layer.
using SaveAllocator = void* (*)(std::size_t bytes);
void set_save_allocator(SaveAllocator alloc);

}  // namespace stepstaff
