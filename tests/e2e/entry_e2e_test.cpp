#include <string>
#include <vector>

#include "e2e/run_program.h"
#include "files/smf_reader.h"
#include "song/record.h"
#include "song/track.h"
#include "support/png_read.h"

namespace stepstaff::test {
namespace {

using Entry = ProgramRun;

// A saved file read back by the program's own reader, into a block as large
// as the one the program starts with.
::testing::AssertionResult read_song(const std::string& file, SmfRead& read) {
  if (std2song(reinterpret_cast<const uint8_t*>(file.data()), file.size(), kDefaultSongBlock - 17, read))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << read.reason;
}

// Each script first cancels (ESC) the file selector that start-up offers.

// n key taps of a MIDI note, each pressed and released.
std::string taps(const std::string& note, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "midi 90 " + note + " 40\nwait 150\nmidi 80 " + note + " 00\nwait 150\n";
  return s;
}

TEST_F(Entry, NotesPlayedOnTheKeyboardAreEnteredAndTheBarFollows) {
  // Quarter notes: eight of them fill two bars of 4/4.
  ASSERT_EQ(run("wait 2000\nkey esc\nkey n\n" + taps("3C", 8) + "wait 500\ntext t.txt\n"), 0);
  std::string status = text_row("t.txt", 1);
  EXPECT_NE(status.find("Trk  1"), std::string::npos) << status;
  EXPECT_NE(status.find("Phs   3"), std::string::npos) << status;
}

// Eight rests played with the shift key held, or eight notes of one chord
// when no key shifts.
std::string shifted_rests() {
  return "wait 2000\nkey esc\nmidi 90 60 40\nwait 150\n" + taps("5F", 8) + "midi 80 60 00\nwait 500\ntext t.txt\n";
}

TEST_F(Entry, WithoutMconfigKey96IsTheShiftKey) {
  ASSERT_EQ(run(shifted_rests()), 0);
  EXPECT_NE(text_row("t.txt", 1).find("Phs   2"), std::string::npos) << text_row("t.txt", 1);
}

TEST_F(Entry, AnEmptyMconfigMeansNoKeyShifts) {
  write_file("MCONFIG.MS", "");
  ASSERT_EQ(run(shifted_rests()), 0);
  EXPECT_NE(text_row("t.txt", 1).find("Phs   1"), std::string::npos) << text_row("t.txt", 1);
}

TEST_F(Entry, MconfigNamesTheShiftKey) {
  write_file("MCONFIG.MS", std::string(1, '\x48'));
  // 0x47 is one below the shift key 0x48: a rest each time.
  ASSERT_EQ(run("wait 2000\nkey esc\nmidi 90 48 40\nwait 150\n" + taps("47", 8) +
                "midi 80 48 00\nwait 500\ntext t.txt\n"),
            0);
  EXPECT_NE(text_row("t.txt", 1).find("Phs   2"), std::string::npos) << text_row("t.txt", 1);
}

// Differing pixels of two captures in a rectangle.
int changed(const RgbaImage& a, const RgbaImage& b, int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += a.rgb(x, y) != b.rgb(x, y);
  return n;
}

TEST_F(Entry, ANotePlayedIsDrawnOnTheFirstStaffOnly) {
  ASSERT_EQ(run("wait 2000\nkey esc\nwait 300\nshot a.png\nmidi 90 3C 50\nwait 100\nmidi 80 3C 00\n"
                "wait 300\nshot b.png\n"),
            0);
  RgbaImage a, b;
  ASSERT_TRUE(read_png((dir_ / "a.png").string(), &a));
  ASSERT_TRUE(read_png((dir_ / "b.png").string(), &b));
  // Middle C at the page's left edge: its head on the middle ledger line.
  EXPECT_GT(changed(a, b, 52, 37 + 55, 52 + 20, 37 + 75), 20);
  // The end mark moved on; nothing else on the staff, and the other staves
  // are as they were.
  EXPECT_EQ(changed(a, b, 52 + 80, 37, 639, 150), 0);
  EXPECT_EQ(changed(a, b, 0, 151, 639, 378), 0);
}

TEST_F(Entry, TheSongEnteredIsSavedAsAStandardMidiFile) {
  ASSERT_EQ(run("wait 2000\nkey esc\nwait 300\n"
                "midi 90 3C 50\nwait 100\nmidi 80 3C 00\nwait 200\n"
                "midi 90 40 60\nmidi 90 43 60\nwait 100\nmidi 80 40 00\nmidi 80 43 00\nwait 300\n"
                "key f2\nwait 300\ntype song\\r\nwait 1000\n"),
            0);
  ASSERT_TRUE(exists("song.mid"));
  std::string cmd = "midicsv '" + (dir_ / "song.mid").string() + "' > '" + (dir_ / "song.csv").string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string csv = read_file("song.csv");
  // The note, then the chord a step of 12 later, each with gate 8.
  EXPECT_NE(csv.find("1, 0, Note_on_c, 0, 60, 80\n1, 8, Note_on_c, 0, 60, 0\n"
                     "1, 12, Note_on_c, 0, 64, 96\n1, 12, Note_on_c, 0, 67, 96\n"
                     "1, 20, Note_on_c, 0, 67, 0\n1, 20, Note_on_c, 0, 64, 0\n1, 24, End_track"),
            std::string::npos)
      << csv;
}

// The number of notes in each time position of the records.
std::vector<int> chord_sizes(const Bytes& track) {
  std::vector<int> sizes;
  int notes = 0;
  for (size_t i = 0; i < track.size(); i += size_of(&track[i])) {
    if (track[i] < 0x80) ++notes;
    if (st_of(&track[i]) != 0) {
      if (notes > 0) sizes.push_back(notes);
      notes = 0;
    }
  }
  return sizes;
}

// Note 0 is entered like any other key, alone or in a chord, and the run
// goes on to its end.
TEST_F(Entry, NoteZeroIsEnteredAndNothingSpins) {
  ASSERT_EQ(run("wait 2000\nkey esc\nwait 300\n"
                "midi 90 00 64\nwait 100\nmidi 80 00 00\nwait 200\n"
                "midi 90 3C 50\nmidi 90 00 50\nwait 100\nmidi 80 3C 00\nmidi 80 00 00\nwait 300\n"
                "key f2\nwait 300\ntype song\\r\nwait 1000\ntext t.txt\n"),
            0);
  ASSERT_TRUE(exists("song.mid"));
  SmfRead read;
  ASSERT_TRUE(read_song(read_file("song.mid"), read));
  const SongSnapshot& song = read.song;
  std::vector<uint8_t> notes;
  const Bytes& t = song.track[0];
  for (size_t i = 0; i < t.size(); i += size_of(&t[i]))
    if (t[i] < 0x80) notes.push_back(t[i]);
  EXPECT_EQ(notes, (std::vector<uint8_t>{0, 60, 0}));
  // No stray counts on the text screen.
  EXPECT_EQ(text_row("t.txt", 13).find_first_of("0123456789"), std::string::npos)
      << text_row("t.txt", 13);
}

// A note-off that never comes: f2 says what it waits for, ESC lets go of the
// chord, and the song saves.
TEST_F(Entry, AChordWhoseReleaseIsLostIsShownAndEscAbandonsIt) {
  ASSERT_EQ(run("wait 2000\nkey esc\nwait 300\n"
                "midi 90 3C 50\nwait 100\nmidi 80 3C 00\nwait 200\n"
                "midi 90 40 50\nmidi 90 43 50\nwait 100\nmidi 80 43 00\nwait 300\n"
                "key f2\nwait 500\ntext a.txt\nkey esc\nwait 500\ntext b.txt\n"
                "key f2\nwait 300\ntype song\\r\nwait 1000\n"),
            0);
  EXPECT_NE(read_file("a.txt").find("waiting for key release: E4"), std::string::npos)
      << read_file("a.txt");
  EXPECT_EQ(read_file("b.txt").find("waiting"), std::string::npos) << read_file("b.txt");
  ASSERT_TRUE(exists("song.mid"));
  SmfRead read;
  ASSERT_TRUE(read_song(read_file("song.mid"), read));
  const SongSnapshot& song = read.song;
  std::vector<int> sizes = chord_sizes(song.track[0]);
  EXPECT_EQ(sizes, std::vector<int>{1});  // the abandoned chord left nothing
}

TEST_F(Entry, ChordsPlayedIntoAFullTrackAreRefusedWholeAndTheSongSavesAndLoads) {
  const char* const notes[10] = {"3C", "3D", "3E", "3F", "40", "41", "42", "43", "44", "45"};
  std::string s = "wait 2000\nkey esc\nwait 300\n";
  for (int c = 0; c < 1700; ++c) {
    for (const char* n : notes) s += std::string("midi 90 ") + n + " 40\n";
    s += "wait 20\n";
    for (const char* n : notes) s += std::string("midi 80 ") + n + " 00\n";
    s += "wait 20\n";
  }
  s += "wait 3000\nkey f2\nwait 300\ntype song\\r\nwait 2000\nkey grph+j\nwait 500\ntext j.txt\n"
       "key esc\nwait 500\n";
  ASSERT_EQ(run(s), 0);
  ASSERT_TRUE(exists("song.mid"));
  SmfRead read;
  ASSERT_TRUE(read_song(read_file("song.mid"), read));
  const SongSnapshot& song = read.song;
  std::vector<int> sizes = chord_sizes(song.track[0]);
  // The chords that fitted, each whole.
  EXPECT_GT(sizes.size(), 1600u);
  for (size_t i = 0; i < sizes.size(); ++i) ASSERT_EQ(sizes[i], 10) << "chord " << i;
  // After the save the editor still answers: GRPH+J's prompt opens.
  std::string prompt = read_file("j.txt");
  EXPECT_NE(prompt.find("phrase_jump"), std::string::npos) << prompt;
}

}  // namespace
}  // namespace stepstaff::test
