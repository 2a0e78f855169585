// Saving and loading whole files: the round trip, the records a save adds,
// safe replacement of the old file, and loads that must leave the song alone.
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <random>

#include "files/smf_reader.h"
#include "files/recovery_file.h"
#include "files/song_file.h"
#include "files/song_load.h"
#include "files/song_save.h"
#include "song/meta_records.h"
#include "support/song_fixture.h"
#include "temp_dir.h"

namespace stepstaff::test {
namespace {

std::string Last_message;
void keep_message(const char* text) { Last_message += text; }

class FileTest : public SongTest {
 protected:
  void SetUp() override {
    SongTest::SetUp();
    Last_message.clear();
    File_message = keep_message;
    ASSERT_FALSE(dir.path().empty());
  }
  void TearDown() override {
    File_message = show_file_message;
    SongTest::TearDown();
  }

  // Every record kind, in several tracks and on several channels.
  static void rich_song() {
    Division = 48;
    Tempo = 600000;
    Rith = 6;
    Code = 9;
    set_track(0, cat({meta(0x01, {'s', 'o', 'n', 'g'}), meta(0x58, {3, 2, 24, 8}),
                      ctrl(0xF5, 1, 0, 0), note(60, 100, 40, 0), note(64, 90, 40, 0), note(67, 80, 40, 48),
                      rest(24), note(72, 110, 200, 24), ctrl(0xB0, 7, 100, 0), ctrl(0xC0, 19, 0, 12),
                      note(0, 64, 6, 12), ctrl(0xE0, 0, 96, 12), ctrl(0xF4, 2, 2, 0),
                      meta(0x51, {0x07, 0xA1, 0x20}, 24), note(48, 100, 6, 12), rest(200)}));
    set_track(1, cat({rest(96), meta(0x03, {'b', 'a', 's', 's'}), note(36, 127, 96, 96), ctrl(0xA0, 36, 40, 0),
                      ctrl(0xD0, 50, 0, 96), excl({0x41, 0x10, 0x42, 0x12, 0xF7}, 0), excl(Bytes(300, 0x05), 12),
                      note(38, 1, 16383, 16400)}));
    TCH[1] = 9;
    set_track(4, cat({note(90, 100, 12, 0x4000), note(91, 100, 1, 127), note(92, 100, 127, 128)}));
    TCH[4] = 12;
    set_track(15, cat({ctrl(0xB0, 64, 127, 0x200000), ctrl(0xB0, 64, 0, 10)}));
  }

  TempDir dir;
};

TEST_F(FileTest, RoundTripLoadsBackTheSameBytesInEveryTrack) {
  rich_song();
  std::string path = dir.file("song.mid");
  std::string err;
  ASSERT_TRUE(save_song(path, true, err)) << err;
  Bytes before[16];
  for (int t = 0; t < 16; ++t) before[t] = track_bytes(t);
  int tch[16];
  std::copy(TCH, TCH + 16, tch);

  init_buffer();
  reset_song_info();
  ASSERT_EQ(get_file(path.c_str()), 0) << Last_message;
  for (int t = 0; t < 16; ++t) EXPECT_EQ(hex(track_bytes(t)), hex(before[t])) << "track " << t;
  // A track without channel messages takes the channel of the one before.
  EXPECT_EQ((std::vector<int>(TCH, TCH + 16)),
            (std::vector<int>{tch[0], 9, 9, 9, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, tch[15]}));
  EXPECT_EQ(Division, 48);
  EXPECT_EQ(Tempo, 500000u);  // the last tempo event in the file
  EXPECT_EQ(Code, 9);
  EXPECT_EQ(std::string(Name), "song");
  EXPECT_EQ(std::string(Track_text[1]), "bass");
  EXPECT_EQ(Last_message, "");

  // Saved again, the file is the same to the byte.
  std::string again = dir.file("again.mid");
  ASSERT_TRUE(save_song(again, false, err)) << err;
  EXPECT_EQ(TempDir::read(again), TempDir::read(path));
}

TEST_F(FileTest, ATrackChunkPast65535BytesUsesTheWholeLengthField) {
  Bytes recs;
  for (int i = 0; i < 16000; ++i) {
    Bytes n = note(static_cast<uint8_t>(40 + i % 40), 100, 1, 2);
    recs.insert(recs.end(), n.begin(), n.end());
  }
  set_track(2, recs);
  std::string path = dir.file("big.mid");
  std::string err;
  ASSERT_TRUE(save_song(path, false, err)) << err;
  EXPECT_GT(chunk(TempDir::read(path), 2).size(), 65535u);
  init_buffer();
  ASSERT_EQ(get_file(path.c_str()), 0) << Last_message;
  EXPECT_EQ(track_bytes(2), recs);
}

TEST_F(FileTest, FirstSaveStartsTrackZeroWithTempoKeyAndTimeSignature) {
  Rith = 6;
  Code = 8;
  Tempo = 500000;
  set_track(0, note(60, 100, 12, 12));
  set_track(1, note(62, 100, 12, 12));
  Ch = 1;
  Curd = get_topcurd(1);
  std::string err;
  ASSERT_TRUE(save_song(dir.file("a.mid"), true, err)) << err;
  EXPECT_EQ(hex(track_bytes(0)),
            hex(cat({tempo_record(500000), code_record(8), beat_record(6), note(60, 100, 12, 12)})));
  EXPECT_EQ(Curd, get_topcurd(1));  // the cursor stays on its record
  // The file holds them too, in the same order.
  Bytes c0 = chunk(TempDir::read(dir.file("a.mid")), 0);
  EXPECT_EQ(hex(Bytes(c0.begin(), c0.begin() + 20)),
            "00 FF 51 03 07 A1 20 00 FF 59 02 FE 00 00 FF 58 04 06 03 00");
}

TEST_F(FileTest, ASongWithATempoRecordGetsNoSecondOne) {
  set_track(0, cat({note(60, 100, 12, 12), tempo_record(400000)}));
  Bytes t0 = track_bytes(0);
  std::string err;
  ASSERT_TRUE(save_song(dir.file("a.mid"), false, err)) << err;
  EXPECT_EQ(hex(track_bytes(0)), hex(t0));
}

TEST_F(FileTest, AFailedSaveChangesNothing) {
  set_track(0, note(60, 100, 12, 12));
  SongSnapshot song = snapshot();
  std::string err;
  EXPECT_FALSE(save_song(dir.file("no/such/dir/a.mid"), true, err));
  EXPECT_FALSE(err.empty());
  std::filesystem::create_directory(dir.file("taken.mid"));
  EXPECT_FALSE(save_song(dir.file("taken.mid"), true, err));  // a directory is in the way
  EXPECT_EQ(snapshot(), song);
  // No temporary file is left behind.
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 0);
}

TEST_F(FileTest, ReplacingAFileKeepsItsPermissions) {
  std::string path = dir.file("old.mid");
  TempDir::write(path, {1, 2, 3});
  ::chmod(path.c_str(), 0640);
  std::string err;
  ASSERT_TRUE(save_song(path, false, err)) << err;
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(TempDir::read(path).at(0), 'M');
}

TEST_F(FileTest, AWriteProtectedFileIsRefusedAndKept) {
  std::string path = dir.file("locked.mid");
  TempDir::write(path, {1, 2, 3});
  ::chmod(path.c_str(), 0444);
  std::string err;
  EXPECT_FALSE(save_song(path, false, err));
  EXPECT_EQ(err, "the file is write-protected");
  EXPECT_EQ(TempDir::read(path), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(FileTest, SavingThroughALinkWritesItsTargetAndKeepsTheLink) {
  std::filesystem::create_directory(dir.file("songs"));
  std::string target = dir.file("songs/real.mid");
  TempDir::write(target, {1, 2, 3});
  ::chmod(target.c_str(), 0600);
  std::filesystem::create_symlink("songs/real.mid", dir.file("link.mid"));
  std::string err;
  ASSERT_TRUE(save_song(dir.file("link.mid"), false, err)) << err;
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.mid")));
  EXPECT_EQ(TempDir::read(target).at(0), 'M');
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Nothing is left in either folder but the link and the target.
  int entries = 0;
  for (auto& e : std::filesystem::recursive_directory_iterator(dir.path())) entries += !e.is_directory();
  EXPECT_EQ(entries, 2);
}

std::vector<std::string> Names_seen;
void list_folder(const std::string& folder) {
  for (auto& e : std::filesystem::directory_iterator(folder)) Names_seen.push_back(e.path().filename());
}

TEST_F(FileTest, AFileBeingWrittenHasNoNameUntilItIsComplete) {
  Names_seen.clear();
  Song_file_written = list_folder;
  std::string err;
  bool ok = save_song(dir.file("new.mid"), true, err);
  Song_file_written = nullptr;
  ASSERT_TRUE(ok) << err;
  EXPECT_TRUE(Names_seen.empty()) << Names_seen.front();
}

// The folder check needs a user the folder's permissions hold for.
TEST_F(FileTest, AFolderThatIsNotWritableIsNamedAsTheReason) {
  std::string folder = dir.file("ro");
  std::filesystem::create_directory(folder);
  TempDir::write(folder + "/a.mid", {1});
  ::chmod((folder + "/a.mid").c_str(), 0666);
  ::chmod(folder.c_str(), 0555);
  ::chmod(dir.path().c_str(), 0755);
  pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(3);
    std::string err;
    bool ok = write_song_file(folder + "/a.mid", {2}, err);
    _exit(!ok && err == "the folder " + folder + " is not writable" ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ::chmod(folder.c_str(), 0755);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(TempDir::read(folder + "/a.mid"), (std::vector<uint8_t>{1}));
}

TEST_F(FileTest, StaleHiddenFilesOfDeadSavesAreRemoved) {
  struct Entry {
    const char* name;
    bool old, removed;
  };
  const Entry entries[] = {
      {".stepstaff-a1B2c3", true, true},     // a named temporary file
      {".stepstaff-0badf00d", true, true},   // a linked unnamed one
      {".stepstaff-a1B2c4", false, false},   // a save may still be running
      {".stepstaff-a1B2c", true, false},     // not a name a save gives
      {".stepstaff-a1B2c3.mid", true, false},
      {kRecoveryName, true, false},          // an old crash's song, still to be offered
      {"song.mid", true, false},
  };
  for (const Entry& e : entries) {
    TempDir::write(dir.file(e.name), {1});
    if (!e.old) continue;
    struct timespec times[2] = {{std::time(nullptr) - kStaleSaveSeconds - 5, 0},
                                {std::time(nullptr) - kStaleSaveSeconds - 5, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.file(e.name).c_str(), times, 0), 0);
  }
  EXPECT_EQ(remove_stale_save_files(dir.path()), 2);
  for (const Entry& e : entries) EXPECT_EQ(file_exists(dir.file(e.name)), !e.removed) << e.name;
}

TEST_F(FileTest, AMissingFileIsReportedByName) {
  set_track(0, note(60, 100, 12, 12));
  SongSnapshot song = snapshot();
  std::string path = dir.file("gone.mid");
  EXPECT_EQ(get_file(path.c_str()), -1);
  EXPECT_EQ(Last_message, path + " can't find\n");
  EXPECT_EQ(snapshot(), song);
}

TEST_F(FileTest, AFileThatCannotBeReadIsReportedWithTheReason) {
  std::string path = dir.file("folder.mid");
  std::filesystem::create_directory(path);
  SongSnapshot song = snapshot();
  EXPECT_EQ(get_file(path.c_str()), -1);
  EXPECT_EQ(Last_message, path + " can't load: Is a directory\n");
  EXPECT_EQ(snapshot(), song);
}

TEST_F(FileTest, AFileWithoutAHeaderIsRefused) {
  std::string path = dir.file("text.mid");
  TempDir::write(path, Bytes(100, 'x'));
  SongSnapshot song = snapshot();
  EXPECT_EQ(get_file(path.c_str()), -1);
  EXPECT_EQ(Last_message, path + " can't find MThd\n");
  EXPECT_EQ(snapshot(), song);
}

TEST_F(FileTest, ShortenedGatesAreCounted) {
  Bytes t = cat({{0x00, 0x90, 60, 100, 0x00, 64, 100}, vlq(30000), {60, 0, 0x00, 64, 0, 0x00, 0xFF, 0x2F, 0x00}});
  std::string path = dir.file("long.mid");
  TempDir::write(path, smf({t}));
  ASSERT_EQ(get_file(path.c_str()), 0);
  EXPECT_EQ(Last_message, path + ": 2 notes cut to gate 16383\n");
  EXPECT_EQ(gt_of(get_topcurd(0)), 16383u);
}

TEST_F(FileTest, EnterCutsTheTrackBeingReadAndLoadingGoesOn) {
  Bytes t{0x00, 0x90, 60, 100, 0x0C, 60, 0x00, 0x00, 0xFF, 0x2F, 0x00};
  std::string path = dir.file("two.mid");
  TempDir::write(path, smf({t, t}));
  script("key enter\nwait 10\n");
  sim().advance_ms(400);  // the key is waiting when loading starts
  ASSERT_EQ(get_file(path.c_str()), 0);
  EXPECT_EQ(Data_width[0], 0);
  EXPECT_EQ(hex(track_bytes(1)), hex(note(60, 100, 12, 12)));
}

// A small file of the program's own making, for the broken-file corpus.
Bytes small_file() {
  return smf({cat({{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x01, 0x02, 'h', 'i'},
                   {0x00, 0x90, 60, 100, 0x0C, 60, 0x00, 0x00, 0xF0, 0x03, 0x43, 0x10, 0xF7},
                   {0x81, 0x00, 0xB0, 7, 100, 0x00, 0xFF, 0x2F, 0x00}}),
              {0x00, 0xC1, 5, 0x0C, 0x91, 62, 90, 0x06, 62, 0, 0x00, 0xFF, 0x2F, 0x00}});
}

class BrokenFiles : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    set_track(0, note(60, 100, 12, 12));
    set_track(3, excl({1, 2, 3, 0xF7}));
    Division = 96;
    std::strcpy(Name, "keep");
    song_ = snapshot();
  }
  // The load either fails leaving the song as it was, or gives a song whose
  // every track walks record by record to its end-of-track byte.
  void load(const Bytes& file, bool may_load) {
    TempDir::write(path_, file);
    Last_message.clear();
    int r = get_file(path_.c_str());
    if (r != 0) {
      EXPECT_EQ(snapshot(), song_);
      EXPECT_TRUE(Last_message.find(path_) != std::string::npos)
          << Last_message;
    } else {
      EXPECT_TRUE(may_load) << "a broken file was loaded, " << file.size() << " bytes";
      for (int t = 0; t < 16; ++t) {
        const uint8_t* p = get_topcurd(t);
        const uint8_t* end = p + Data_width[t];
        while (p < end) p += size_of(p);
        EXPECT_EQ(p, end);
        EXPECT_EQ(*end, 0xFD);
      }
      init_song_block(kBlock);  // back to the song the next case expects
      set_track(0, note(60, 100, 12, 12));
      set_track(3, excl({1, 2, 3, 0xF7}));
      reset_song_info();
      Division = 96;
      std::strcpy(Name, "keep");
      ASSERT_EQ(snapshot(), song_);
    }
  }
  SongSnapshot song_;
  std::string path_ = dir.file("broken.mid");
};

TEST_F(BrokenFiles, EveryTruncationIsRefusedUnlessItEndsAtAChunk) {
  Bytes whole = small_file();
  size_t chunk_ends[3] = {14, 14 + 8 + chunk(whole, 0).size(), whole.size()};
  for (size_t n = 0; n < whole.size(); ++n) {
    bool at_chunk_end = n == chunk_ends[0] || n == chunk_ends[1];
    load(Bytes(whole.begin(), whole.begin() + n), at_chunk_end);
  }
}

TEST_F(BrokenFiles, RandomByteFlipsNeverHalfLoad) {
  Bytes whole = small_file();
  std::mt19937 rng(20240601);
  for (int i = 0; i < 400; ++i) {
    Bytes f = whole;
    int flips = 1 + static_cast<int>(rng() % 3);
    for (int k = 0; k < flips; ++k) f[rng() % f.size()] ^= static_cast<uint8_t>(1 + rng() % 255);
    load(f, true);
  }
}

}  // namespace
}  // namespace stepstaff::test
