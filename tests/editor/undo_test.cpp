// CTRL+Z and CTRL+Y through the main loop: each kind of edit is one step,
// taken back with the cursor, page and area as before it and the page drawn
// afresh, the status band saying what; nothing to undo changes nothing; a
// new song and a recording take.
#include <string>

#include "editor/editor_fixture.h"
#include "editor/song_view.h"
#include "files/song_load.h"
#include "files/unsaved_song.h"
#include "midi/midi_driver.h"
#include "midi/realtime_record.h"
#include "platform/machine.h"
#include "score/marked_area.h"
#include "score/staff.h"
#include "song/edit_history.h"
#include "song/song_snapshot.h"
#include "tools/marks.h"

namespace stepstaff::test {
namespace {

// The board is there: notes come from the MIDI keyboard, recording reads it.
class UndoTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    connect_board();
    Area_column_on = marker_on;
    Mark_on = mark_on_position;
    area_reset();
    init_mark();
    quarters(0, 8);
    quarters(1, 4);
    cursor_at(0, 48);
    history_clear();
  }
  void TearDown() override {
    platform::machine().timer().set_handler(nullptr);
    Area_column_on = nullptr;
    Mark_on = nullptr;
    Song_loaded = nullptr;
    EditorTest::TearDown();
  }
  bool status_says(const std::string& text) const { return row(1).find(text) != std::string::npos; }
};

struct EditCase {
  const char* what;
  const char* prepare;  // moves and area ends: no edit
  const char* edit;
  const char* name;
};

const EditCase kEdits[] = {
    {"a note", "", "midi 90 3C 40\nwait 100\nmidi 80 3C 00\nwait 300\n", "note entry"},
    {"a chord, its keys let go over several passes", "",
     "midi 90 3C 40 90 40 40 90 43 40\nwait 200\nmidi 80 3C 00\nwait 200\nmidi 80 40 00\nwait 200\n"
     "midi 80 43 00\nwait 300\n",
     "note entry"},
    {"BS", "", "key bs\n", "delete"},
    {"SPACE with another length", "key z\n", "key space\n", "re-length"},
    {"a main volume dialog", "", "key ctrl+v\nwait 200\ntype 64\\r\nwait 300\ntype \\r\n", "main volume"},
    {"a repeat end", "", "key ctrl+r\nwait 200\ntype 2\\r\n", "repeat"},
    {"an area deleted", "key grph+s\nkey right\nkey right\nkey grph+e\n", "key grph+del\n", "delete area"},
    {"an area copied to another track", "key grph+s\nkey right\nkey grph+e\nkey shift+f1\n", "key grph+c\n",
     "copy area"},
    {"a rename", "", "key f3\nwait 200\ntype tune\\r\n", "rename"},
    {"a mark", "", "key grph+m\n", "mark"},
    {"a track muted", "", "key grph+t\nwait 300\nkey down\nkey space\nkey esc\nwait 300\n", "track channel"},
    {"a track's channel moved", "", "key f5\nwait 300\nkey down\nkey down\nkey enter\nwait 300\nkey down\nkey right\n"
     "key esc\nwait 300\n", "track channel"},
};

TEST_F(UndoTest, EachEditIsOneStepUndoneAndRedoneWithItsName) {
  for (const EditCase& c : kEdits) {
    SCOPED_TRACE(c.what);
    if (&c != kEdits) {
      TearDown();
      SetUp();
    }
    if (*c.prepare) run_script(c.prepare);
    const SongSnapshot before = SongSnapshot::capture();
    const int marks = mark_count();
    run_script(c.edit);
    const SongSnapshot after = SongSnapshot::capture();
    const int marks_after = mark_count();
    ASSERT_EQ(history_undo_steps(), 1u);
    cursor_at(3, 0);  // elsewhere, on another page of tracks
    run_script("key ctrl+z\n");
    EXPECT_EQ(SongSnapshot::capture(), before);
    EXPECT_EQ(mark_count(), marks);
    EXPECT_TRUE(status_says(std::string("undo: ") + c.name)) << row(1);
    EXPECT_TRUE(page_is_as_drawn_afresh());
    run_script("key ctrl+y\n");
    EXPECT_TRUE(SongSnapshot::capture() == after) << "redo leaves the song and cursor as the edit did";
    EXPECT_EQ(mark_count(), marks_after);
    EXPECT_TRUE(status_says(std::string("redo: ") + c.name)) << row(1);
    EXPECT_TRUE(page_is_as_drawn_afresh());
  }
}

TEST_F(UndoTest, WithNothingToUndoOrRedoNothingHappens) {
  const SongSnapshot song = SongSnapshot::capture();
  const std::vector<uint8_t> screen = plane();
  const std::string status = row(1);
  run_script("key ctrl+z\nkey ctrl+y\nkey ctrl+z\n");
  EXPECT_EQ(SongSnapshot::capture(), song);
  EXPECT_EQ(row(1), status);
  EXPECT_TRUE(plane() == screen);
  // A redo after the last step was redone does nothing either.
  run_script("key bs\nkey ctrl+z\nkey ctrl+y\n");
  const SongSnapshot edited = SongSnapshot::capture();
  run_script("key ctrl+y\n");
  EXPECT_EQ(SongSnapshot::capture(), edited);
}

// CTRL commands run once a press: a held CTRL+Z takes one step back.
TEST_F(UndoTest, AHeldCtrlZUndoesOneStep) {
  run_script("key bs\nkey bs\nkey bs\n");
  ASSERT_EQ(history_undo_steps(), 3u);
  run_script("down ctrl\nwait 100\ndown z\nwait 2000\nup z\nup ctrl\n");
  EXPECT_EQ(history_undo_steps(), 2u);
  run_script("down ctrl\nwait 100\ndown y\nwait 2000\nup y\nup ctrl\n");
  EXPECT_EQ(history_undo_steps(), 3u);
}

TEST_F(UndoTest, UndoWaitsForAnOpenChord) {
  run_script("key bs\n");
  const SongSnapshot deleted = SongSnapshot::capture();
  // CTRL+Z while the chord's keys are down waits like the other commands.
  run_script("midi 90 3C 40 90 40 40\nwait 200\nkey ctrl+z\nwait 200\nmidi 80 3C 00 80 40 00\nwait 300\n");
  EXPECT_EQ(history_undo_steps(), 2u);
  run_script("key ctrl+z\n");
  EXPECT_EQ(SongSnapshot::capture(), deleted) << "the chord went as one step";
}

// Undo back to the song as saved leaves nothing unsaved: quitting asks
// nothing; redo makes the song changed again.
TEST_F(UndoTest, UndoingEveryEditSinceASaveLeavesTheSongSaved) {
  mark_song_saved();
  run_script("key bs\nkey grph+m\nkey ctrl+v\nwait 200\ntype 64\\r\nwait 300\ntype \\r\n");
  ASSERT_TRUE(song_changed());
  run_script("key ctrl+z\nkey ctrl+z\nkey ctrl+z\n");
  EXPECT_FALSE(song_changed());
  run_script("key ctrl+y\n");
  EXPECT_TRUE(song_changed());
}

TEST_F(UndoTest, ANewSongStartsWithNoSteps) {
  Song_loaded = editor_on_new_song;
  run_script("key bs\nkey bs\n");
  ASSERT_EQ(history_undo_steps(), 2u);
  stepstaff::new_song();
  const SongSnapshot fresh = SongSnapshot::capture();
  EXPECT_EQ(history_undo_steps(), 0u);
  run_script("key ctrl+z\n");
  EXPECT_EQ(SongSnapshot::capture(), fresh);
}

TEST_F(UndoTest, ARecordingTakeIsOneStep) {
  cursor_at(2, 0);
  history_clear();
  const SongSnapshot before = SongSnapshot::capture();
  run_script("key f9\nwait 300\nmidi 90 3C 40\nwait 200\nmidi 80 3C 00\nwait 100\nmidi 90 3E 40\nwait 200\n"
             "midi 80 3E 00\nmidi 90 40 40\nwait 300\nmidi 80 40 00\nwait 100\nkey f9\nwait 500\n");
  ASSERT_GE(Data_width[2], 3 * 4) << "the take recorded its notes";
  EXPECT_EQ(history_undo_steps(), 1u);
  run_script("key ctrl+z\n");
  EXPECT_EQ(SongSnapshot::capture(), before);
  EXPECT_TRUE(status_says("undo: recording")) << row(1);
}

}  // namespace
}  // namespace stepstaff::test
