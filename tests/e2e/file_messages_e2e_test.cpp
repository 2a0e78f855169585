// What the user sees of the file commands' dialogs and messages and of the
// song name, on the simulated machine.
#include <string>

#include "e2e/run_program.h"
#include "support/png_read.h"

namespace stepstaff::test {
namespace {

using FileScreens = ProgramRun;

// The start-up selector lists new_file first, then the folder's one file.
const char* kPickTheFile = "wait 2000\nkey down\nkey down\nkey enter\nwait 1000\n";
const char* kEmptySong = "wait 2000\nkey esc\nwait 500\nkey n\n";

std::string trimmed(const std::string& s) {
  size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? "" : s.substr(0, end + 1);
}

std::string smf_named(const std::string& name) {
  std::string ev = std::string("\x00\xFF\x01", 3) + char(name.size()) + name +
                   std::string("\x00\x90\x3C\x40\x18\x80\x3C\x00\x00\xFF\x2F\x00", 12);
  std::string len = {0, 0, char(ev.size() >> 8), char(ev.size() & 0xFF)};
  return std::string("MThd\0\0\0\6\0\1\0\1\0\x18", 14) + "MTrk" + len + ev;
}

TEST_F(FileScreens, ALoadErrorShowsTheNameAndTheWholeReasonInItsBox) {
  struct Case {
    const char* file;
    std::string content;
    const char* shown;
  };
  const Case cases[] = {
      {"bad.mid", "MThd junk", "bad.mid can't load: the header runs past the end of the file"},
      {"b\x01" "d.mid", "MThd junk", "b?d.mid can't load: the header runs past the end of the file"},
      {"cut.mid", std::string("MThd\0\0\0\6\0\1\0\2\0\x18", 14),
       "cut.mid can't load: it holds fewer tracks than its header says"},
      {"short.mid", std::string("MThd\0\0\0\5\0\1\0\0\x18", 13), "short.mid can't load: its header is too short"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    write_file(c.file, c.content);
    ASSERT_EQ(run(std::string(kPickTheFile) + "text t.txt\n"), 0);
    std::string row = trimmed(text_row("t.txt", 5));
    EXPECT_EQ(row.substr(row.find_first_not_of(' ')), c.shown);
  }
}

TEST_F(FileScreens, ASaveErrorShowsTheNameAndTheWholeReason) {
  ASSERT_EQ(run(std::string(kEmptySong) +
                "key f2\nwait 300\ntype no/such/folder/with/a/rather/long/name/tune\\r\nwait 500\n"
                "text t.txt\n"),
            0);
  EXPECT_EQ(trimmed(text_row("t.txt", 5)) + " " + trimmed(text_row("t.txt", 6)).substr(2),
            "  no/such/folder/with/a/rather/long/name/tune.mid can't save: No such file or directory");
}

TEST_F(FileScreens, ASaveIsReportedOnTheStatusLine) {
  ASSERT_EQ(run(std::string(kEmptySong) + "key f2\nwait 300\ntype tune\\r\nwait 500\ntext t.txt\n"), 0);
  EXPECT_EQ(text_row("t.txt", 1).substr(5, 14), "saved tune.mid");
}

TEST_F(FileScreens, AWriteProtectedFileIsRefusedWithTheReason) {
  write_file("tune.mid", "old");
  std::filesystem::permissions(dir_ / "tune.mid", std::filesystem::perms::owner_read |
                                                      std::filesystem::perms::group_read |
                                                      std::filesystem::perms::others_read);
  ASSERT_EQ(run(std::string(kEmptySong) + "key f2\nwait 300\ntype tune\\r\nwait 500\ntext t.txt\n"), 0);
  EXPECT_EQ(trimmed(text_row("t.txt", 5)), std::string(21, ' ') + "tune.mid can't save: the file is write-protected");
  EXPECT_EQ(read_file("tune.mid"), "old");
}

TEST_F(FileScreens, SavingThroughALinkWritesItsTarget) {
  std::filesystem::create_directory(dir_ / "songs");
  write_file("songs/real.mid", "old");
  std::filesystem::create_symlink("songs/real.mid", dir_ / "tune.mid");
  ASSERT_EQ(run(std::string(kEmptySong) + "key f2\nwait 300\ntype tune\\r\nwait 500\n"), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "tune.mid"));
  EXPECT_EQ(read_file("songs/real.mid").substr(0, 4), "MThd");
}

struct DialogPlace {
  const char* keys;
  int row, column;  // 0-based cell of the prompt
  const char* prompt;
};

TEST_F(FileScreens, DialogsOpenAtTheirPlaces) {
  const DialogPlace places[] = {
      {"key grph+j\n", 5, 21, "phrase_jump :input phrase No"},
      {"key grph+o\n", 4, 20, "press right key"},
  };
  for (const DialogPlace& p : places) {
    ASSERT_EQ(run(std::string(kEmptySong) + p.keys + "wait 300\ntext t.txt\nkey esc\n"), 0);
    std::string row = text_row("t.txt", p.row);
    EXPECT_EQ(row.substr(p.column, std::string(p.prompt).size()), p.prompt) << p.keys << row;
  }
}

TEST_F(FileScreens, TheBarReadOutKeepsNoStaleDigits) {
  ASSERT_EQ(run(std::string(kEmptySong) +
                "key grph+j\ntype 1000\\r\nwait 300\nkey grph+j\ntype 1\\r\nwait 300\ntext t.txt\n"),
            0);
  EXPECT_EQ(text_row("t.txt", 1).substr(67, 10), "Phs   1   ");
}

TEST_F(FileScreens, ATypedNameStaysInsideItsField) {
  std::string typed = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
  ASSERT_EQ(run(std::string(kEmptySong) + "key f2\nwait 300\ntype " + typed + "\nwait 300\ntext t.txt\n"),
            0);
  std::string row = text_row("t.txt", 6);
  EXPECT_EQ(row.substr(21, 29), typed.substr(typed.size() - 29)) << row;
  EXPECT_EQ(trimmed(row.substr(50)), "") << row;
}

// Somewhere in the typed name's cells a pixel differs from the field's
// background, in each colour scheme.
TEST_F(FileScreens, TheTypedNameIsReadableInEveryScheme) {
  const char* dialogs[] = {
      "key f2\nwait 300\n",                                                   // first save
      "key f2\nwait 300\ntype tune\\r\nwait 500\nkey f2\nwait 300\nkey r\nwait 300\n",  // rename
  };
  for (const char* scheme : {"c", "", "w"})
  for (const char* dialog : dialogs) {
    ASSERT_EQ(run(std::string(kEmptySong) + dialog + "type HHH\nwait 300\nshot t.png\n", scheme), 0);
    RgbaImage img;
    ASSERT_TRUE(read_png((dir_ / "t.png").string(), &img));
    uint32_t back = img.rgb(400, 104);
    int ink = 0;
    for (int y = 98; y < 110; ++y)  // below the title band, above the cursor
      for (int x = 168; x < 192; ++x) ink += img.rgb(x, y) != back;
    EXPECT_GT(ink, 20) << "scheme '" << scheme << "' " << dialog;
  }
}

TEST_F(FileScreens, AFileRefusedAtStartUpLeavesThePageOfAnEmptySong) {
  ASSERT_EQ(run("wait 2000\nkey esc\nwait 1000\nshot empty.png\n"), 0);
  write_file("bad.mid", "MThd junk");
  ASSERT_EQ(run(std::string(kPickTheFile) + "key esc\nwait 1000\nshot refused.png\n"), 0);
  RgbaImage empty, refused;
  ASSERT_TRUE(read_png((dir_ / "empty.png").string(), &empty));
  ASSERT_TRUE(read_png((dir_ / "refused.png").string(), &refused));
  int differ = 0;
  for (int y = 40; y < 360; ++y)
    for (int x = 100; x < 640; ++x) differ += empty.rgb(x, y) != refused.rgb(x, y);
  EXPECT_EQ(differ, 0);
}

struct NameShown {
  std::string name;
  std::string row1;  // row 2 from column 6
  size_t bytes;      // of the row that shows it
};

TEST_F(FileScreens, SongNamesShowAsText) {
  const NameShown cases[] = {
      {"ab\x07\x1b[2Jcd\nef", "ab??[2Jcd?ef", 53},
      {"\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x8b\xc8", "日本語の曲", 53},
      // A long name covers the track and bar read-outs.
      {std::string(40, 'A') + std::string(20, 'B') + std::string(10, 'C'),
       std::string(40, 'A') + std::string(20, 'B') + std::string(10, 'C'), 75},
  };
  for (const NameShown& c : cases) {
    write_file("song.mid", smf_named(c.name));
    ASSERT_EQ(run(std::string(kPickTheFile) + "text t.txt\n"), 0);
    EXPECT_EQ(trimmed(text_row("t.txt", 1).substr(5, c.bytes)), c.row1);
    EXPECT_EQ(trimmed(text_row("t.txt", 2)), "");
  }
}

}  // namespace
}  // namespace stepstaff::test
