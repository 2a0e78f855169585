// The console on the display's text plane. A line that is filled to the
// window's right edge wraps only when the next character comes, so a status
// line written to the last column of row 25 does not scroll the screen.
#include "platform/console.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/machine.h"

namespace stepstaff::platform::con {

namespace {

struct State {
  TextInfo ti;
  bool cursor_on = true;
  // UTF-8 decoding across putch calls.
  char32_t partial = 0;
  int pending = 0;
};

State& st() {
  static State s;
  return s;
}

int win_width() { return st().ti.right - st().ti.left + 1; }
int win_height() { return st().ti.bottom - st().ti.top + 1; }

// Sets the display's cursor; true when it moved or turned on or off.
bool place_cursor() {
  auto& d = display();
  const TextInfo& t = st().ti;
  const TextCursor was = d.cursor;
  d.cursor.shown = st().cursor_on;
  d.cursor.col = t.left - 1 + std::min(t.cur_x, win_width()) - 1;
  d.cursor.row = t.top - 1 + t.cur_y - 1;
  return d.cursor.shown != was.shown || d.cursor.col != was.col || d.cursor.row != was.row;
}

// After text was written: the picture changed whether the cursor moved or not.
void show_cursor() {
  place_cursor();
  display().touch();
}

// Only placing the cursor: the main loop does so every pass, and an idle
// window is not redrawn for a cursor that stayed where it was.
void move_cursor() {
  if (place_cursor()) display().touch();
}

TextCell& cell(int col, int row) { return display().text[row][col]; }  // 0-based

// Blanks a cell, and the other half of a full-width character it is part of.
void blank_cell(int col, int row, uint8_t attr) {
  TextCell& c = cell(col, row);
  if (c.wide == 1 && col + 1 < kTextColumns) cell(col + 1, row) = TextCell{U' ', c.attr, 0};
  if (c.wide == 2 && col > 0) cell(col - 1, row) = TextCell{U' ', cell(col - 1, row).attr, 0};
  c = TextCell{U' ', attr, 0};
}

// A row's full-width pairs cut by a window edge become blanks.
void mend_row(int row) {
  for (int c = 0; c < kTextColumns; ++c) {
    TextCell& x = cell(c, row);
    if (x.wide == 1 && (c + 1 >= kTextColumns || cell(c + 1, row).wide != 2)) x = {U' ', x.attr, 0};
    if (x.wide == 2 && (c == 0 || cell(c - 1, row).wide != 1)) x = {U' ', x.attr, 0};
  }
}

void scroll_up() {
  const TextInfo& t = st().ti;
  for (int r = t.top - 1; r < t.bottom - 1; ++r)
    for (int c = t.left - 1; c < t.right; ++c) cell(c, r) = cell(c, r + 1);
  for (int c = t.left - 1; c < t.right; ++c) cell(c, t.bottom - 1) = TextCell{U' ', uint8_t(t.attr), 0};
  for (int r = t.top - 1; r < t.bottom; ++r) mend_row(r);
}

void new_line() {
  TextInfo& t = st().ti;
  t.cur_x = 1;
  if (t.cur_y < win_height())
    ++t.cur_y;
  else
    scroll_up();
}

void put_char(char32_t ch) {
  TextInfo& t = st().ti;
  const int cells = std::min(char_cells(ch), win_width());
  if (t.cur_x + cells - 1 > win_width()) new_line();
  const int col = t.left - 1 + t.cur_x - 1, row = t.top - 1 + t.cur_y - 1;
  const uint8_t attr = uint8_t(t.attr);
  for (int k = 0; k < cells; ++k) blank_cell(col + k, row, attr);
  if (cells == 2) {
    cell(col, row) = TextCell{ch, attr, 1};
    cell(col + 1, row) = TextCell{ch, attr, 2};
  } else {
    cell(col, row) = TextCell{ch, attr, 0};
  }
  t.cur_x += cells;
}

void put_code(char32_t ch) {
  TextInfo& t = st().ti;
  switch (ch) {
    case U'\n': new_line(); return;
    case U'\r': t.cur_x = 1; return;
    case U'\b':
      if (t.cur_x > 1) t.cur_x = std::min(t.cur_x, win_width() + 1) - 1;
      return;
    case U'\t':
      do put_char(U' ');
      while ((t.cur_x - 1) % 8 != 0 && t.cur_x <= win_width());
      return;
    case U'\a': return;
    default:
      if (ch < 0x20 || ch == 0x7F) return;
      put_char(ch);
  }
}

// Feeds one byte of UTF-8; a broken sequence shows U+FFFD.
void put_byte(unsigned char b) {
  State& s = st();
  if (s.pending > 0) {
    if ((b & 0xC0) == 0x80) {
      s.partial = s.partial << 6 | (b & 0x3F);
      if (--s.pending == 0) put_code(s.partial);
      return;
    }
    s.pending = 0;
    put_code(0xFFFD);
  }
  if (b < 0x80) {
    put_code(b);
  } else if ((b & 0xE0) == 0xC0) {
    s.partial = b & 0x1F, s.pending = 1;
  } else if ((b & 0xF0) == 0xE0) {
    s.partial = b & 0x0F, s.pending = 2;
  } else if ((b & 0xF8) == 0xF0) {
    s.partial = b & 0x07, s.pending = 3;
  } else {
    put_code(0xFFFD);
  }
}

bool valid_rect(int l, int t, int r, int b) {
  return l >= 1 && t >= 1 && r <= kTextColumns && b <= kTextRows && l <= r && t <= b;
}

uint32_t pack(const TextCell& c) {
  return uint32_t(c.ch & 0x1FFFFF) | uint32_t(c.wide & 3) << 21 | uint32_t(c.attr) << 24;
}

TextCell unpack(uint32_t v) {
  return TextCell{char32_t(v & 0x1FFFFF), uint8_t(v >> 24), uint8_t(v >> 21 & 3)};
}

}  // namespace

TextInfo info() { return st().ti; }

void window(int left, int top, int right, int bottom) {
  if (!valid_rect(left, top, right, bottom)) return;
  TextInfo& t = st().ti;
  t.left = left, t.top = top, t.right = right, t.bottom = bottom;
  t.cur_x = t.cur_y = 1;
  move_cursor();
}

void gotoxy(int x, int y) {
  if (x < 1 || y < 1 || x > win_width() || y > win_height()) return;
  st().ti.cur_x = x;
  st().ti.cur_y = y;
  move_cursor();
}

int wherex() { return std::min(st().ti.cur_x, win_width()); }
int wherey() { return st().ti.cur_y; }

void cursor_visible(bool on) {
  st().cursor_on = on;
  move_cursor();
}

bool cursor_shown() { return st().cursor_on; }
void textattr(int attr) { st().ti.attr = attr & 0xFF; }
int getattr() { return st().ti.attr; }

void cputs(const char* s) {
  for (; *s; ++s) put_byte(static_cast<unsigned char>(*s));
  show_cursor();
}

void putch(int c) {
  put_byte(static_cast<unsigned char>(c));
  show_cursor();
}

int cprintf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  va_list copy;
  va_copy(copy, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  if (n < 0) {
    va_end(ap);
    return n;
  }
  std::string buf(size_t(n) + 1, '\0');
  std::vsnprintf(buf.data(), buf.size(), fmt, ap);
  va_end(ap);
  cputs(buf.c_str());
  return n;
}

void clrscr() {
  TextInfo& t = st().ti;
  for (int r = t.top - 1; r < t.bottom; ++r)
    for (int c = t.left - 1; c < t.right; ++c) blank_cell(c, r, uint8_t(t.attr));
  for (int r = t.top - 1; r < t.bottom; ++r) mend_row(r);
  t.cur_x = t.cur_y = 1;
  show_cursor();
}

void clreol() {
  TextInfo& t = st().ti;
  const int row = t.top - 1 + t.cur_y - 1;
  for (int c = t.left - 1 + t.cur_x - 1; c < t.right; ++c) blank_cell(c, row, uint8_t(t.attr));
  mend_row(row);
  show_cursor();
}

bool kbhit() {
  machine().pump();
  return keyboard().has_key();
}

int getch() {
  for (;;) {
    for (uint64_t seen = input_serial(); !keyboard().has_key(); seen = input_serial()) machine().wait_idle(50, seen);
    KeyData k = keyboard().read();
    // Keys without a character (function keys, XFER, ...) are not for dialogs.
    if (k.code != 0) return k.code;
  }
}

int getline(char* buf, int max_len) {
  int len = 0;
  buf[0] = 0;
  if (max_len < 0) max_len = 0;
  for (;;) {
    int c = getch();
    if (c == 0x0D) break;
    if (c == 0x1B) {
      len = 0;
      break;
    }
    if (c == 0x08) {
      if (len > 0) {
        --len;
        cputs("\b \b");
      }
      continue;
    }
    if (c < 0x20 || c > 0x7E || len >= max_len) continue;
    buf[len++] = char(c);
    putch(c);
  }
  buf[len] = 0;
  return len;
}

int text_bytes(int left, int top, int right, int bottom) {
  if (!valid_rect(left, top, right, bottom)) return 0;
  return (right - left + 1) * (bottom - top + 1) * 4;
}

void gettext(int left, int top, int right, int bottom, uint32_t* buf) {
  if (!valid_rect(left, top, right, bottom)) return;
  for (int r = top - 1; r < bottom; ++r)
    for (int c = left - 1; c < right; ++c) *buf++ = pack(cell(c, r));
}

void puttext(int left, int top, int right, int bottom, const uint32_t* buf) {
  if (!valid_rect(left, top, right, bottom)) return;
  for (int r = top - 1; r < bottom; ++r) {
    for (int c = left - 1; c < right; ++c) cell(c, r) = unpack(*buf++);
    mend_row(r);
  }
  display().touch();
}

void reset() {
  st() = State{};
  show_cursor();
}

}  // namespace stepstaff::platform::con
