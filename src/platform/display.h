// The PC-9801 screen: a 640 x 400 graphics plane of palette numbers with a
// 16-entry analog palette, an 80 x 25 text plane laid over it, and the mouse
// cursor sprite on top. Both machines show it; compose() makes the picture.
#pragma once
#include <string>
#include <array>
#include <atomic>
#include <cstdint>

namespace stepstaff::platform {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 400;
constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

// Text attribute bits as the program sets them: colour in bits 5-7
// (32 blue, 64 red, 128 green), plus these.
namespace text_attr {
constexpr uint8_t kBlink = 0x02;
constexpr uint8_t kReverse = 0x04;
constexpr uint8_t kUnderline = 0x08;
}  // namespace text_attr

struct Rgb4 {
  uint8_t r = 0, g = 0, b = 0;  // 4-bit levels 0-15
};

struct TextCell {
  char32_t ch = U' ';
  uint8_t attr = 0xE0;
  // 0: a half-width character; 1: left half of a full-width one;
  // 2: right half (the character is in the cell to the left).
  uint8_t wide = 0;
};

// The console's cursor as the screen shows it: a 2-pixel underline.
struct TextCursor {
  bool shown = true;
  int col = 0, row = 0;  // 0-based screen cell
};

struct MouseSprite {
  bool shown = false;
  int x = 0, y = 0;
  int hot_x = 0, hot_y = 0;
  // 16 words screen mask (AND), then 16 words cursor mask (XOR); bit 15 is
  // the leftmost pixel.
  std::array<uint16_t, 32> shape{};
};

class Display {
 public:
  Display();

  uint8_t pixel(int x, int y) const { return plane_[y * kScreenWidth + x]; }
  // Writes outside the plane are ignored.
  void set_pixel(int x, int y, uint8_t c) {
    if (x >= 0 && y >= 0 && x < kScreenWidth && y < kScreenHeight) {
      plane_[y * kScreenWidth + x] = c & 15;
      touch();
    }
  }
  uint8_t* plane() { return plane_.data(); }
  const uint8_t* plane() const { return plane_.data(); }

  std::array<Rgb4, 16> palette;
  bool graphics_on = true;
  TextCell text[kTextRows][kTextColumns];
  MouseSprite sprite;
  TextCursor cursor;

  void reset_palette();  // the PC-9801 start-up colours
  // Start-up state: plane cleared, default palette, graphics on, blank text
  // (attribute E0h), cursor at the top left, sprite hidden (tests).
  void reset();
  void clear_text();

  // Every change bumps the generation, so a window redraws only when needed.
  void touch() { generation_.fetch_add(1, std::memory_order_relaxed); }
  uint64_t generation() const { return generation_.load(std::memory_order_relaxed); }

  // The picture a user sees: graphics, text over it, pointer on top, as
  // 0xAARRGGBB pixels, 640 x 400. blink_phase selects the blink state.
  void compose(uint32_t* out, bool blink_phase = true) const;

 private:
  std::array<uint8_t, kScreenWidth * kScreenHeight> plane_{};
  std::atomic<uint64_t> generation_{0};
};

Display& display();

// GNU Unifont glyphs: 16 rows; width 8 or 16. Returns the row bits (bit 15 is
// the leftmost pixel of a wide glyph, bit 7 of a narrow one) or null when the
// font has no glyph for ch.
struct Glyph {
  int width = 8;
  uint16_t rows[16]{};
};
const Glyph* find_glyph(char32_t ch);
// True when the font could be read; the message says what is missing.
bool font_loaded(const char** message = nullptr);
// Width in text cells of ch as the text screen shows it (1 or 2).
int char_cells(char32_t ch);
// ch appended to out as UTF-8.
void append_utf8(std::string& out, char32_t ch);

}  // namespace stepstaff::platform
