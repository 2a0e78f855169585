// Re-lengthening (SPACE) the record playback interprets next: it still
// sounds in that pass.
#include <gtest/gtest.h>

#include <vector>

#include "midi/midi_driver.h"
#include "midi/playback.h"
#include "midi/playback_state.h"
#include "score/note_palette.h"
#include "song/note_value.h"
#include "song/record.h"
#include "song/song_info.h"
#include "song/track.h"
#include "support/sim_fixture.h"

namespace stepstaff::test {
namespace {

class RewriteWhilePlaying : public SimFixture {
 protected:
  void SetUp() override {
    SimFixture::SetUp();
    reset_song_info();
    reset_midi_driver();
    reset_playback();
    reset_pointer_fixers();
    ASSERT_TRUE(init_song_block(262144));
    init_buffer();
    set_port_table(2);
    ASSERT_EQ(set_midi_boad(), 0);
    MIDI_IF = 2;
    SET_MIDI_INT();
    Division = 96;  // at 480,000 us a quarter: 5 ms a tick
    Tempo = 480000;
  }
  void TearDown() override {
    if (AUTOPLAYF != 0) end_play();
    AUTOPLAYF = 0;
    platform::machine().timer().set_handler(nullptr);
    SimFixture::TearDown();
  }
  int note_ons(uint8_t n) {
    int count = 0;
    const auto& log = sim().midi_log();
    for (size_t i = 0; i + 2 < log.size(); ++i)
      if (log[i].byte == 0x90 && log[i + 1].byte == n && log[i + 2].byte != 0) ++count;
    return count;
  }
};

TEST_F(RewriteWhilePlaying, TheNextRecordToPlayStillSoundsAfterSpace) {
  struct Case {
    int32_t st;
    const char* what;
  };
  // A longer step (one more byte), a shorter one, the same size.
  for (Case c : {Case{192, "grows"}, Case{48, "same size"}, Case{96, "unchanged"}}) {
    SCOPED_TRACE(c.what);
    init_buffer();
    for (uint8_t n : {60, 62, 64}) {
      ONP o;
      o.note = n, o.level = 100, o.gt = 48, o.st = 96;
      ASSERT_TRUE(write_curd(end_of_track(0), o));
    }
    for (int ch = 0; ch < 16; ++ch) Play[ch].pointer = get_topcurd(ch);
    sim().clear_midi_log();
    play(1);
    AUTOPLAYF = 1;
    sim().advance_ms(100);  // 60 has sounded; 62 is next
    uint8_t* next = play_position(0);
    ASSERT_EQ(next[0], 62);
    ONP cur = Cur;
    cur.st = c.st;
    cur.gt = 48;
    ASSERT_TRUE(change_onp(next, &cur));
    EXPECT_EQ(play_position(0), next);
    sim().advance_ms(2000);
    EXPECT_EQ(note_ons(62), 1);
    EXPECT_EQ(note_ons(64), 1);
    end_play();
    AUTOPLAYF = 0;
  }
}

}  // namespace
}  // namespace stepstaff::test
