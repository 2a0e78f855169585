#include "platform/display.h"

#include <algorithm>

namespace stepstaff::platform {

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

uint32_t argb_of(const Rgb4& c) {
  return kOpaque | uint32_t(c.r * 17) << 16 | uint32_t(c.g * 17) << 8 | uint32_t(c.b * 17);
}

// The text plane's eight digital colours: bit 5 blue, bit 6 red, bit 7 green.
uint32_t text_colour(uint8_t attr) {
  uint32_t c = kOpaque;
  if (attr & 0x20) c |= 0x0000FF;
  if (attr & 0x40) c |= 0xFF0000;
  if (attr & 0x80) c |= 0x00FF00;
  return c;
}

// A hollow box stands in for a character the font lacks.
Glyph box_glyph(int width) {
  Glyph g;
  g.width = width;
  uint16_t edge = width == 16 ? 0x7FFE : 0x7E;
  uint16_t side = width == 16 ? 0x4002 : 0x42;
  g.rows[1] = g.rows[14] = edge;
  for (int r = 2; r < 14; ++r) g.rows[r] = side;
  return g;
}

bool glyph_bit(const Glyph& g, int col, int row) {
  int top = g.width == 16 ? 15 : 7;
  return (g.rows[row] >> (top - col)) & 1;
}

// Draws one character cell (8 or 16 pixels wide) over what is below it.
void draw_cell(uint32_t* out, int col, int row, const TextCell& cell, int cells,
               bool blink_phase) {
  const char32_t ch = cell.ch;
  const bool blank = ch == 0 || ch == U' ' || ch == U'\u3000';
  Glyph missing;
  const Glyph* g = nullptr;
  if (!blank) {
    g = find_glyph(ch);
    if (!g) {
      missing = box_glyph(cells * 8);
      g = &missing;
    }
  }
  const bool hide_glyph = (cell.attr & text_attr::kBlink) && !blink_phase;
  const bool reverse = cell.attr & text_attr::kReverse;
  const bool underline = cell.attr & text_attr::kUnderline;
  const uint32_t colour = text_colour(cell.attr);
  const int width = cells * kCellWidth;
  const int gw = g ? g->width : 0;
  for (int y = 0; y < kCellHeight; ++y) {
    uint32_t* line = out + (row * kCellHeight + y) * kScreenWidth + col * kCellWidth;
    for (int x = 0; x < width; ++x) {
      bool ink = g && !hide_glyph && x < gw && glyph_bit(*g, x, y);
      if (underline && y == kCellHeight - 1) ink = true;
      if (reverse) ink = !ink;
      if (ink && col * kCellWidth + x < kScreenWidth) line[x] = colour;
    }
  }
}

void draw_text(uint32_t* out, const Display& d, bool blink_phase) {
  for (int r = 0; r < kTextRows; ++r) {
    for (int c = 0; c < kTextColumns; ++c) {
      TextCell cell = d.text[r][c];
      int cells = 1;
      if (cell.wide == 2) {
        // A right half is drawn with its left half; an orphan shows blank.
        if (c > 0 && d.text[r][c - 1].wide == 1) continue;
        cell.ch = U' ';
      } else if (cell.wide == 1 && c + 1 < kTextColumns) {
        cells = 2;
      }
      draw_cell(out, c, r, cell, cells, blink_phase);
    }
  }
}

void draw_cursor(uint32_t* out, const Display& d) {
  const TextCursor& k = d.cursor;
  if (!k.shown || k.col < 0 || k.row < 0 || k.col >= kTextColumns || k.row >= kTextRows) return;
  uint32_t colour = text_colour(d.text[k.row][k.col].attr);
  if (colour == kOpaque) colour = 0xFFFFFFFF;  // a black cell still shows its cursor
  for (int y = kCellHeight - 2; y < kCellHeight; ++y)
    for (int x = 0; x < kCellWidth; ++x)
      out[(k.row * kCellHeight + y) * kScreenWidth + k.col * kCellWidth + x] = colour;
}

void draw_sprite(uint32_t* out, const MouseSprite& s) {
  if (!s.shown) return;
  const int left = s.x - s.hot_x, top = s.y - s.hot_y;
  for (int r = 0; r < 16; ++r) {
    int y = top + r;
    if (y < 0 || y >= kScreenHeight) continue;
    for (int c = 0; c < 16; ++c) {
      int x = left + c;
      if (x < 0 || x >= kScreenWidth) continue;
      uint32_t& p = out[y * kScreenWidth + x];
      bool keep = (s.shape[r] >> (15 - c)) & 1;
      bool flip = (s.shape[16 + r] >> (15 - c)) & 1;
      if (!keep) p = kOpaque;
      if (flip) p ^= 0x00FFFFFF;
    }
  }
}

}  // namespace

Display::Display() { reset(); }

void Display::reset_palette() {
  for (int i = 0; i < 8; ++i) {
    uint8_t on = 7;
    palette[i] = Rgb4{uint8_t(i & 2 ? on : 0), uint8_t(i & 4 ? on : 0), uint8_t(i & 1 ? on : 0)};
  }
  palette[8] = Rgb4{4, 4, 4};
  for (int i = 9; i < 16; ++i) {
    int k = i - 8;
    palette[i] = Rgb4{uint8_t(k & 2 ? 15 : 0), uint8_t(k & 4 ? 15 : 0), uint8_t(k & 1 ? 15 : 0)};
  }
  touch();
}

void Display::clear_text() {
  for (auto& row : text)
    for (auto& cell : row) cell = TextCell{};
  touch();
}

void Display::reset() {
  plane_.fill(0);
  reset_palette();
  graphics_on = true;
  clear_text();
  cursor = TextCursor{};
  sprite.shown = false;
  sprite.x = sprite.y = 0;
  touch();
}

void Display::compose(uint32_t* out, bool blink_phase) const {
  std::array<uint32_t, 16> colours;
  for (int i = 0; i < 16; ++i) colours[i] = argb_of(palette[i]);
  const int n = kScreenWidth * kScreenHeight;
  if (graphics_on) {
    for (int i = 0; i < n; ++i) out[i] = colours[plane_[i] & 15];
  } else {
    std::fill(out, out + n, kOpaque);
  }
  draw_text(out, *this, blink_phase);
  draw_cursor(out, *this);
  draw_sprite(out, sprite);
}

Display& display() {
  static Display d;
  return d;
}

}  // namespace stepstaff::platform
