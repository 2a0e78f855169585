// Editing through the event list while the song plays: after every edit each
// play pointer still stands on a record of its track, and the notes after
// the edits still sound.
#include <string>
#include <vector>

#include "event_list_fixture.h"
#include "midi/midi_driver.h"
#include "midi/playback.h"
#include "midi/playback_state.h"
#include "platform/machine.h"
#include "song/record.h"

namespace stepstaff::test {
namespace {

class EditWhilePlaying : public EventListTest {
 protected:
  void SetUp() override {
    EventListTest::SetUp();
    reset_playback();
    connect_board();
    Autoinc = -2;  // the score cursor stays where the edits are
  }
  void TearDown() override {
    if (AUTOPLAYF != 0) end_play();
    AUTOPLAYF = 0;
    platform::machine().timer().set_handler(nullptr);
    EventListTest::TearDown();
  }
  static ::testing::AssertionResult play_pointers_on_records() {
    for (int ch = 0; ch < 16; ++ch) {
      const uint8_t* p = play_position(ch);
      if (!p) continue;
      const uint8_t* q = get_topcurd(ch);
      while (q < p && q < end_of_track(ch)) q += size_of(q);
      if (q != p)
        return ::testing::AssertionFailure() << "track " << ch << "'s play pointer inside a record";
    }
    return ::testing::AssertionSuccess();
  }
  int note_ons(uint8_t n) {
    int count = 0;
    const auto& log = sim().midi_log();
    for (size_t i = 0; i + 2 < log.size(); ++i)
      if ((log[i].byte & 0xF0) == 0x90 && log[i + 1].byte == n && log[i + 2].byte != 0) ++count;
    return count;
  }
};

TEST_F(EditWhilePlaying, PlayPointersStayOnRecords) {
  // Long notes, so every edit meets a pointer waiting on one of them.
  for (int i = 0; i < 12; ++i) append(0, {static_cast<uint8_t>(60 + i), 100, 100, 0x81, 0x00});
  append(0, {90, 100, 16, 24});
  for (int i = 0; i < 12; ++i) append(1, {static_cast<uint8_t>(40 + i), 100, 16, 96});
  cursor_at(0, 0);
  press("help");
  sim().clear_midi_log();
  auto_play(1);
  ASSERT_NE(AUTOPLAYF.load(), 0);
  const std::vector<std::vector<std::string>> edits = {
      {"right", "right", "shift+up"},        // gate 100 -> 101
      {"1", "2", "8", "enter"},             // gate 128: the record grows
      {"right", "1", "2", "7", "enter"},    // step 127: it shrinks
      {"shift+up"},                          // 128: grows again
      {"down"}, {"del"}, {"ins"}, {"down"}, {"down"},
      {"0", "enter"},                        // step 0: two positions join
      {"del"}, {"up"}, {"del"}, {"ins"}, {"shift+down"},
  };
  for (const auto& keys : edits) {
    SCOPED_TRACE(keys.front());
    press(keys);
    ASSERT_TRUE(play_pointers_on_records());
  }
  // The last note of track 0 and the notes of track 1 still sound.
  sim().advance_ms(60000);
  EXPECT_EQ(note_ons(90), 1);
  EXPECT_EQ(note_ons(51), 1);
}

}  // namespace
}  // namespace stepstaff::test
