// The save and load commands as the user drives them: the name dialogs, the
// overwrite question, the selector's "new_file" entry and loading from
// another directory.
#include <filesystem>

#include "files/file_selector.h"
#include "files/song_load.h"
#include "files/song_save.h"
#include "platform/files.h"
#include "score/view.h"
#include "song/meta_records.h"
#include "song/note_value.h"
#include "support/song_fixture.h"
#include "temp_dir.h"

namespace stepstaff::test {
namespace {

class CommandTest : public SongTest {
 protected:
  void SetUp() override {
    SongTest::SetUp();
    was_ = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    File_name[0] = 0;
    reset_template();
    set_track(0, note(60, 100, 12, 12));
  }
  void TearDown() override {
    std::filesystem::current_path(was_);
    File_name[0] = 0;
    SongTest::TearDown();
  }
  std::string text_at(int r, int c, int n) { return row(r).substr(c, n); }

  TempDir dir;
  std::filesystem::path was_;
};

TEST_F(CommandTest, FirstSaveAsksForANameAndAddsMid) {
  std::string prompt;
  sim().schedule(100000, [&] { prompt = text_at(5, 21, 16); });
  script("wait 200\ntype song\\r\n");
  stm2std();
  EXPECT_EQ(prompt, "input file_name ");
  EXPECT_STREQ(File_name, "song.mid");
  ASSERT_TRUE(std::filesystem::exists("song.mid"));
  EXPECT_EQ(TempDir::read("song.mid").at(0), 'M');
  EXPECT_NE(find_tempo(), nullptr);  // the first save's records are in the song
}

TEST_F(CommandTest, AnEmptyNameSavesNothing) {
  SongSnapshot song = snapshot();
  script("key enter\n");
  stm2std();
  EXPECT_EQ(File_name[0], 0);
  EXPECT_EQ(snapshot(), song);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(CommandTest, OverwriteRenameOrCancel) {
  std::strcpy(File_name, "old.mid");
  TempDir::write("old.mid", {1, 2, 3});
  std::string question;
  sim().schedule(100000, [&] { question = text_at(5, 21, 26); });
  script("wait 200\nkey x\n");  // any other key: nothing written
  stm2std();
  EXPECT_EQ(question, "over write (y) rename (r) ");
  EXPECT_EQ(TempDir::read("old.mid"), (Bytes{1, 2, 3}));

  script("key r\ntype new\\r\n");
  stm2std();
  EXPECT_STREQ(File_name, "new.mid");
  EXPECT_TRUE(std::filesystem::exists("new.mid"));
  EXPECT_EQ(TempDir::read("old.mid"), (Bytes{1, 2, 3}));

  script("key y\n");
  stm2std();
  EXPECT_EQ(TempDir::read("new.mid").at(0), 'M');
  std::strcpy(File_name, "gone.mid");  // no such file: saved without asking
  stm2std();
  EXPECT_TRUE(std::filesystem::exists("gone.mid"));
}

TEST_F(CommandTest, AFailedSaveIsReportedAndKeepsNameAndSong) {
  SongSnapshot song = snapshot();
  std::string shown;
  sim().schedule(3000000, [&] { shown = text_at(5, 21, 30); });
  script("type nodir/x\\r\nwait 1000\nkey enter\n");
  stm2std();
  EXPECT_EQ(shown.substr(0, 30), "nodir/x.mid can't save: No suc");
  EXPECT_EQ(File_name[0], 0);
  EXPECT_EQ(snapshot(), song);
}

TEST_F(CommandTest, TypedNamesThatDoNotFitAreRefused) {
  script("type " + std::string(300, 'a') + "\\r\n");
  stm2std();
  EXPECT_EQ(std::strlen(File_name), kFileNameSize - 1u);
  EXPECT_TRUE(std::filesystem::exists(File_name));
}

TEST_F(CommandTest, NewFileEmptiesTheSong) {
  std::strcpy(File_name, "x.mid");
  std::strcpy(Name, "old");
  Ch = 0;
  script("key down\nkey enter\n");  // line 1: "new_file"
  EXPECT_EQ(load_std(), 0);
  EXPECT_EQ(File_name[0], 0);
  EXPECT_EQ(Name[0], 0);
  EXPECT_EQ(used_bytes(), 17);
}

// The loader leaves the view to whoever installed the hook: it is called once
// for every song that replaced the old one, with the cursor and page at the
// start, and not for a load that failed.
int Loaded = 0;
bool Loaded_at_start = false;
void note_loaded() {
  ++Loaded;
  Loaded_at_start = Ch == 0 && Curd == CURD_TOP && Tonty == 0 && Top == 0 && Disp_ch == 0;
}

TEST_F(CommandTest, EveryNewSongIsHandedToTheSongLoadedHook) {
  std::string err;
  ASSERT_TRUE(save_song("fine.mid", true, err)) << err;
  TempDir::write("bad.mid", {'x'});
  Song_loaded = note_loaded;
  const struct {
    const char* what;
    const char* keys;  // 1 new_file, 2 bad.mid, 3 fine.mid
    int calls;
  } cases[] = {
      {"a file", "key down\nkey down\nkey down\nkey enter\n", 1},
      {"new_file", "key down\nkey enter\n", 1},
      {"a file that fails", "key down\nkey down\nkey enter\nwait 500\nkey enter\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Loaded = 0;
    Loaded_at_start = false;
    Ch = 2;
    Curd = end_of_track(2);
    Tonty = 0;
    Top = 144;
    Disp_ch = 3;
    script(c.keys);
    load_std();
    EXPECT_EQ(Loaded, c.calls);
    EXPECT_EQ(Loaded_at_start, c.calls > 0);
  }
  Song_loaded = nullptr;
}

TEST_F(CommandTest, CancelReturnsMinusOneAndKeepsTheSong) {
  SongSnapshot song = snapshot();
  script("key esc\n");
  EXPECT_EQ(load_std(), -1);
  EXPECT_EQ(snapshot(), song);
}

TEST_F(CommandTest, LoadingFromASubdirectoryKeepsTheWholePath) {
  std::string err;
  std::filesystem::create_directory("songs");
  set_track(1, note(62, 90, 24, 24));
  ASSERT_TRUE(save_song("songs/tune.mid", true, err)) << err;
  Bytes saved[2] = {track_bytes(0), track_bytes(1)};
  init_buffer();
  Cur.st = 12;  // an eighth at 24 ticks a quarter
  // 1 new_file, 2 ".", 3 "..", 4 songs; then 1 new_file, 2 tune.mid.
  script("key down\nkey down\nkey down\nkey down\nkey enter\nkey down\nkey down\nkey enter\n");
  EXPECT_EQ(load_std(), 0);
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(dir.path()));
  EXPECT_EQ(std::string(File_name), platform::current_dir() + "/songs/tune.mid");
  EXPECT_EQ(hex(track_bytes(0)), hex(saved[0]));
  EXPECT_EQ(hex(track_bytes(1)), hex(saved[1]));
}

TEST_F(CommandTest, AFailedLoadKeepsTheNameAndTheSong) {
  std::strcpy(File_name, "mine.mid");
  TempDir::write("bad.mid", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0, 24, 'M', 'T', 'r', 'k', 0, 0, 1, 0});
  SongSnapshot song = snapshot();
  // 1 new_file, 2 bad.mid; then a key for the message.
  script("key down\nkey down\nkey enter\nwait 500\nkey enter\n");
  load_std();
  EXPECT_STREQ(File_name, "mine.mid");
  EXPECT_EQ(snapshot(), song);
}

TEST_F(CommandTest, TheNoteTemplateFollowsTheNewTimeBase) {
  std::string err;
  Division = 96;
  ASSERT_TRUE(save_song("fine.mid", true, err)) << err;
  Division = 24;
  reset_template();  // an eighth: step 12, gate 8
  script("key down\nkey down\nkey enter\n");
  EXPECT_EQ(load_std(), 0);
  EXPECT_EQ(Division, 96);
  EXPECT_EQ(Cur.st, 48);
  EXPECT_EQ(Cur.gt, 32);
}

}  // namespace
}  // namespace stepstaff::test
