// What counts as a change of the song for the quit and load questions, and
// when the recovery file is written and removed.
#include <filesystem>
#include <functional>

#include "files/recovery_file.h"
#include "files/unsaved_song.h"
#include "midi/playback.h"
#include "support/song_fixture.h"
#include "temp_dir.h"

namespace stepstaff::test {
namespace {

class UnsavedSong : public SongTest {
 protected:
  void SetUp() override {
    SongTest::SetUp();
    was_ = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    reset_unsaved_song();
    reset_recovery();
    Tempo_keyed = false;
    set_track(0, cat({note(60, 100, 12, 12), note(64, 100, 12, 12)}));
    set_track(3, note(67, 90, 24, 24));
    Curd = get_topcurd(0);
  }
  void TearDown() override {
    Tempo_keyed = false;
    reset_unsaved_song();
    std::filesystem::current_path(was_);
    SongTest::TearDown();
  }
  bool recovery_there() const { return std::filesystem::exists(dir.file(kRecoveryName)); }

  TempDir dir;
  std::filesystem::path was_;
};

TEST_F(UnsavedSong, OnlyWhatASaveWritesCountsAsAChange) {
  struct Case {
    const char* what;
    std::function<void()> change;
    bool changed;
  };
  const Case cases[] = {
      {"a note's level", [] { get_topcurd(3)[1] = 91; }, true},
      {"a note moved to the next track, the same bytes in all",
       [] {
         Bytes moved = track_bytes(3);
         del_records(3);
         append(4, moved);
       },
       true},
      {"a set-up record", [] { Setup_records.push_back(0xFF); }, true},
      {"the song name", [] { Name[0] = 'x'; }, true},
      {"a track muted", [] { TCH[2] = 255; }, true},
      {"the time base", [] { Division = 48; }, true},
      {"a tempo from the tempo keys",
       [] {
         Tempo = 600000;
         Tempo_keyed = true;
       },
       true},
      {"the cursor, the track and the marked area",
       [] {
         Ch = 3;
         Curd = get_topcurd(3);
         Tonty = 24;
         S_marker = E_marker = get_topcurd(0);
       },
       false},
      {"a program change played", [] { Pgm_no[0] = 17; }, false},
      {"a tempo record played", [] { Tempo = 600000; }, false},
      {"a change put back",
       [] {
         get_topcurd(0)[1] = 1;
         get_topcurd(0)[1] = 100;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SongSnapshot before = snapshot();
    bool tempo_keyed = Tempo_keyed;
    mark_song_saved();
    c.change();
    EXPECT_EQ(song_changed(), c.changed);
    EXPECT_EQ(song_matches(before), !c.changed);
    ASSERT_TRUE(before.restore());
    Tempo_keyed = tempo_keyed;
    EXPECT_FALSE(song_changed()) << "the song as saved again";
  }
}

// Playback counts a repeat end down in its third byte: a played song is
// not a changed one. The count the user gave is.
TEST_F(UnsavedSong, APlayedRepeatIsNoChangeButItsCountIs) {
  set_track(5, cat({note(60, 100, 12, 12), Bytes{0xF4, 2, 2, 0}, note(62, 100, 12, 12)}));
  mark_song_saved();
  get_topcurd(5)[4 + 2] = 0;
  EXPECT_FALSE(song_changed());
  get_topcurd(5)[4 + 1] = 3;
  EXPECT_TRUE(song_changed());
}

TEST_F(UnsavedSong, NothingCountsBeforeTheFirstMarkAndAReadBackSongCountsUntilSaved) {
  get_topcurd(0)[1] = 1;
  EXPECT_FALSE(song_changed()) << "no song was loaded or made yet";
  mark_song_unsaved();
  EXPECT_TRUE(song_changed()) << "a song from the recovery file is on no disk";
  mark_song_saved();
  EXPECT_FALSE(song_changed());
}

TEST_F(UnsavedSong, TheRecoveryFileFollowsTheChangesAfterTheDelay) {
  mark_song_saved();
  recovery_look();
  EXPECT_EQ(recovery_wait_ms(), -1) << "an unchanged song is not written";
  get_topcurd(0)[1] = 1;
  recovery_look();
  EXPECT_EQ(recovery_wait_ms(), 3000);
  sim().advance_ms(2000);
  get_topcurd(0)[1] = 2;  // a later change puts the write off again
  recovery_look();
  recovery_write_if_due();
  EXPECT_FALSE(recovery_there());
  sim().advance_ms(2999);
  recovery_write_if_due();
  EXPECT_FALSE(recovery_there());
  sim().advance_ms(1);
  recovery_write_if_due();
  EXPECT_TRUE(recovery_there());
  EXPECT_EQ(recovery_wait_ms(), -1);
  std::string label;
  EXPECT_FALSE(recovery_offer(label)) << "this run's own file is not offered to it";
  // Put back as saved: the file has nothing left to keep.
  get_topcurd(0)[1] = 100;
  recovery_look();
  EXPECT_FALSE(recovery_there());
  EXPECT_EQ(recovery_wait_ms(), -1);
}

TEST_F(UnsavedSong, AnEarlierRunsFileIsOfferedAndOnlyTakingItMakesItThisRunsToRemove) {
  TempDir::write(dir.file(kRecoveryName), {1, 2, 3});
  reset_recovery();
  mark_song_saved();
  std::string label;
  ASSERT_TRUE(recovery_offer(label));
  EXPECT_EQ(label.rfind("recover ", 0), 0u);
  EXPECT_EQ(label.size(), 13u) << "as wide as the selector's column";
  drop_recovery_file();  // a clean quit that did not take it
  EXPECT_TRUE(recovery_there());
  recovery_taken();
  drop_recovery_file();
  EXPECT_FALSE(recovery_there());
}

}  // namespace
}  // namespace stepstaff::test
