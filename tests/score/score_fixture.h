// A fresh screen and song for the staff tests, and helpers that build a
// track's records and read the graphics plane.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "midi/playback_state.h"
#include "midi/recording_state.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/png_writer.h"
#include "score/accidentals.h"
#include "score/note_palette.h"
#include "score/staff.h"
#include "score/view.h"
#include "screen/color.h"
#include "screen/gdriver.h"
#include "screen/mouse_driver.h"
#include "song/note_value.h"
#include "song/record.h"
#include "song/song_info.h"
#include "song/track.h"
#include "support/sim_fixture.h"

namespace stepstaff::test {

inline uint8_t px(int x, int y) { return platform::display().pixel(x, y); }

inline void clear_plane() {
  auto* p = platform::display().plane();
  std::fill(p, p + platform::kScreenWidth * platform::kScreenHeight, uint8_t{0});
}

// Pixels of colour c in the screen rectangle (inclusive).
inline int count_color(int x1, int y1, int x2, int y2, int c) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += px(x, y) == c;
  return n;
}

// The text of row (1-based) from column first to last.
inline std::string text_row(int row, int first = 1, int last = 80) {
  std::string s;
  for (int c = first; c <= last; ++c) {
    char32_t ch = platform::display().text[row - 1][c - 1].ch;
    s += ch < 0x80 ? static_cast<char>(ch) : '?';
  }
  return s;
}

class ScoreTest : public SimFixture {
 protected:
  void SetUp() override {
    SimFixture::SetUp();
    reset_colors();
    reset_song_info();
    reset_view();
    reset_template();
    reset_palette();
    reset_accidentals();
    hanon_table(1);
    init_song_block(65536);
    Mousef = -2;
    REALTIMEF = -2;
    AUTOPLAYF = 0;
    platform::con::reset();
    nomal_view();
    GBACKCOLOR(0);
    clear_plane();
  }

  // Appends raw record bytes at the end of track ch.
  static void put(int ch, std::initializer_list<uint8_t> bytes) {
    std::vector<uint8_t> b(bytes);
    ASSERT_TRUE(insert_bytes(get_topcurd(ch) + Data_width[ch], b.data(), static_cast<long>(b.size())));
  }
  static void note(int ch, int n, long st, int gt = 10, int level = 100) {
    ONP o;
    o.note = static_cast<uint8_t>(n);
    o.level = static_cast<uint8_t>(level);
    o.gt = static_cast<uint16_t>(gt);
    o.st = static_cast<int32_t>(st);
    ASSERT_TRUE(write_curd(get_topcurd(ch) + Data_width[ch], o));
  }
  static void rest(int ch, long st) {
    ONP o;
    o.note = 0x80;
    o.st = static_cast<int32_t>(st);
    ASSERT_TRUE(write_curd(get_topcurd(ch) + Data_width[ch], o));
  }
  static void control(int ch, int number, int value, long st = 0) {
    ONP o;
    o.note = 0xB0;
    o.level = static_cast<uint8_t>(number);
    o.gt = static_cast<uint16_t>(value);
    o.st = static_cast<int32_t>(st);
    ASSERT_TRUE(write_curd(get_topcurd(ch) + Data_width[ch], o));
  }
  static void tempo(int ch, uint32_t us) {
    put(ch, {0xFF, 0x51, 0x03, uint8_t(us >> 16), uint8_t(us >> 8), uint8_t(us), 0xFF, 0x06, 0x00, 0x00});
  }
};

}  // namespace stepstaff::test

namespace stepstaff::test {
// Writes the screen as the user sees it (graphics, text, palette) as a PNG.
inline bool write_screen(const std::string& path) {
  std::vector<uint32_t> argb(platform::kScreenWidth * platform::kScreenHeight);
  platform::display().compose(argb.data());
  std::string error;
  return platform::write_png_rgb(path, argb.data(), platform::kScreenWidth, platform::kScreenHeight, &error);
}
}  // namespace stepstaff::test
