// The simulated machine, an empty song and the editor's start-up state for
// each test, with helpers to lay records into tracks and read them back.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "editor/config.h"
#include "editor/main_loop.h"
#include "editor/midi_filter.h"
#include "editor/quit_paths.h"
#include "files/unsaved_song.h"
#include "midi/midi_driver.h"
#include "platform/display.h"
#include "score/navigation.h"
#include "score/step_entry.h"
#include "score/view.h"
#include "screen/color.h"
#include "song/note_value.h"
#include "song/song_info.h"
#include "song/track.h"
#include "support/hex.h"
#include "support/sim_fixture.h"

namespace stepstaff::test {

using Bytes = std::vector<uint8_t>;

class EditorTest : public SimFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new empty song block of size bytes (the cursor at track 0's start).
  void new_song(long size);
  // Appends the bytes at the end of track ch.
  void append(int ch, const Bytes& bytes);
  // Quarter notes (note 60, level 100, gate 16) filling track ch for n beats.
  void quarters(int ch, int n);
  static Bytes track_bytes(int ch);
  static uint8_t* track_end(int ch);
  // Puts the cursor on the first time position of track ch at or after tick
  // and draws its page.
  static void cursor_at(int ch, uint32_t tick);
  // The graphics plane as it is now.
  static std::vector<uint8_t> plane();
  // True when the plane equals a fresh draw of the page with its mark.
  static ::testing::AssertionResult page_is_as_drawn_afresh();
  // The sim's MIDI board opened as start-up opens it.
  static void connect_board() {
    ASSERT_EQ(set_midi_boad(), 0);
    set_port_table(2);
    SET_MIDI_INT();
    MIDI_IF = 2;
  }
  // Plays a chord: all keys down, then all up.
  static void play(std::initializer_list<uint8_t> notes, uint8_t level = 0x50);
  // Runs the main loop while the script plays, then half a second more.
  void run_script(const std::string& lines) {
    script(lines);
    const uint64_t sentinel = sim().now_us() + 600'000'000;
    sim().schedule(sentinel, [] {});
    while (sim().pending_events() > 1) loop_pass();
    const uint64_t until = sim().now_us() + 500'000;
    while (sim().now_us() < until) loop_pass();
  }
  // Whether the text is anywhere on screen at ms from now; read after the run.
  bool* shown_at(uint64_t ms, const std::string& text) {
    bool* seen = &seen_[n_seen_++];
    sim().schedule(sim().now_us() + ms * 1000, [this, seen, text] {
      for (int r = 0; r < 25; ++r)
        if (row(r).find(text) != std::string::npos) *seen = true;
    });
    return seen;
  }

 private:
  bool seen_[8] = {};
  int n_seen_ = 0;
};

inline void EditorTest::SetUp() {
  SimFixture::SetUp();
  reset_song_info();
  reset_view();
  reset_template();
  reset_step_entry();
  reset_midi_filter();
  reset_config();
  reset_midi_driver();
  reset_colors();
  reset_unsaved_song();  // a run of main() before leaves its saved song
  reset_quit_paths();
  new_song(65536);
  reset_loop();
  page_list(0, 0);
  cursol(0, 1);
}

inline void EditorTest::TearDown() {
  No_room_report = nullptr;
  SimFixture::TearDown();
}

inline void EditorTest::new_song(long size) {
  ASSERT_TRUE(init_song_block(size));
  init_buffer();
  Top = 0;
  Disp_ch = 0;
}

inline void EditorTest::append(int ch, const Bytes& bytes) {
  ASSERT_TRUE(insert_bytes(track_end(ch), bytes.data(), static_cast<long>(bytes.size())));
  if (ch == Ch) Curd = get_topcurd(Ch);
}

inline void EditorTest::quarters(int ch, int n) {
  for (int i = 0; i < n; ++i) append(ch, {60, 100, 16, 24});
}

inline Bytes EditorTest::track_bytes(int ch) { return Bytes(get_topcurd(ch), track_end(ch)); }

inline uint8_t* EditorTest::track_end(int ch) { return get_topcurd(ch + 1) - 1; }

inline void EditorTest::cursor_at(int ch, uint32_t tick) {
  Ch = ch;
  if (get_curd(tick, ch) == 3) {
    Curd = track_end(ch);
    Tonty = get_tonty(Curd);
  } else {
    Curd = Cp.curd;
    Tonty = Cp.tonty;
  }
  Top = Tonty / Width * Width;
  Disp_ch = ch / 3 * 3;
  page_list(Top, Disp_ch);
  cursol(static_cast<int>(Tonty - Top), 1);
}

inline std::vector<uint8_t> EditorTest::plane() {
  const uint8_t* p = platform::display().plane();
  return std::vector<uint8_t>(p, p + platform::kScreenWidth * platform::kScreenHeight);
}

inline ::testing::AssertionResult EditorTest::page_is_as_drawn_afresh() {
  std::vector<uint8_t> before = plane();
  page_list(Top, Disp_ch);
  cursol(static_cast<int>(Tonty - Top), 1);
  std::vector<uint8_t> after = plane();
  for (size_t i = 0; i < before.size(); ++i)
    if (before[i] != after[i])
      return ::testing::AssertionFailure()
             << "pixel (" << i % platform::kScreenWidth << ", " << i / platform::kScreenWidth
             << ") is " << int(before[i]) << ", a fresh draw gives " << int(after[i]);
  return ::testing::AssertionSuccess();
}

inline void EditorTest::play(std::initializer_list<uint8_t> notes, uint8_t level) {
  for (uint8_t n : notes) note_press(n, level);
  for (uint8_t n : notes) note_release(n);
}

}  // namespace stepstaff::test
