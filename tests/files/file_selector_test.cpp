// The file selector: the list it builds, the scrolling window, directories,
// and names too long for its columns.
#include <unistd.h>

#include <filesystem>

#include "files/file_selector.h"
#include "files/recovery_file.h"
#include "platform/display.h"
#include "platform/files.h"
#include "screen/mouse_driver.h"
#include "support/song_fixture.h"
#include "temp_dir.h"

namespace stepstaff::test {
namespace {

class SelectorTest : public SongTest {
 protected:
  void SetUp() override {
    SongTest::SetUp();
    was_ = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    set_first_entry("");
  }
  void TearDown() override {
    std::filesystem::current_path(was_);
    SongTest::TearDown();
  }
  static void touch(const std::string& name) { TempDir::write(name, {0}); }
  // Window line i (0 the title row) as the 13 columns of its entry.
  std::string line(int i) { return row(2 + i).substr(25, 13); }

  TempDir dir;
  std::filesystem::path was_;
};

std::vector<std::string> names(int n) {
  std::vector<std::string> v;
  for (int i = 0; i < n; ++i) v.push_back(std::string(F_name[i].name) + (F_name[i].kind ? "/" : ""));
  return v;
}

TEST_F(SelectorTest, ListsPatternsInOrderThenDirectories) {
  touch("b.mid");
  touch("a.MID");
  touch("c.std");
  touch("notes.txt");
  std::filesystem::create_directory("sub");
  set_first_entry("new_file");
  int n = file_list("*.std", "*.mid");
  EXPECT_EQ(names(n), (std::vector<std::string>{"new_file", "c.std", "a.MID", "b.mid", "./", "../", "sub/"}));
  EXPECT_EQ(F_name[n].kind, kEntryEnd);
}

TEST_F(SelectorTest, TheLeadEntryComesFirstAndStandsForTheRecoveryFile) {
  touch("a.mid");
  touch(kRecoveryName);
  set_first_entry("new_file");
  set_lead_entry("recover 15:04");
  // The file itself is not listed under its name, in any folder.
  std::filesystem::create_directory("sub");
  script("key down\nkey down\nkey down\nkey down\nkey down\nkey down\nkey enter\nkey down\nkey enter\n");
  const char* pick = select_file("*.mid", nullptr);
  EXPECT_EQ(names(3), (std::vector<std::string>{"recover 15:04", "new_file", "./"}));
  EXPECT_TRUE(picked_lead(pick));
  EXPECT_FALSE(picked_first(pick));
  std::filesystem::current_path(dir.path());
  script("key down\nkey down\nkey enter\n");
  pick = select_file("*.mid", nullptr);
  EXPECT_TRUE(picked_first(pick));
  EXPECT_FALSE(picked_lead(pick));
  EXPECT_EQ(names(3), (std::vector<std::string>{"recover 15:04", "new_file", "a.mid"}));
  set_lead_entry("");
  EXPECT_EQ(names(file_list("*.mid", nullptr)), (std::vector<std::string>{"new_file", "a.mid", "./", "../", "sub/"}));
}

TEST_F(SelectorTest, ADirectoryWithoutMatchesListsItsSubdirectories) {
  touch("notes.txt");
  std::filesystem::create_directory("x");
  int n = file_list("*.ins", nullptr);
  EXPECT_EQ(names(n), (std::vector<std::string>{"./", "../", "x/"}));
}

TEST_F(SelectorTest, EnterRightAfterOpeningCancels) {
  touch("a.mid");
  script("key enter");
  EXPECT_EQ(select(file_list("*.mid", nullptr)), -1);
  script("key esc");
  EXPECT_EQ(select(file_list("*.mid", nullptr)), -1);
}

TEST_F(SelectorTest, ScrollsPastLine18AndStopsAtTheEnd) {
  for (int i = 0; i < 27; ++i) touch("f" + std::to_string(100 + i) + ".mid");
  int n = file_list("*.mid", nullptr);  // 27 files and 2 directories
  ASSERT_EQ(n, 29);
  std::string keys;
  for (int i = 0; i < 40; ++i) keys += "key down\n";
  script(keys + "text /dev/null\nkey enter\n");
  EXPECT_EQ(select(n), 28);  // the last entry, "..", and no further
}

TEST_F(SelectorTest, ScrollsBackAndClosesClean) {
  for (int i = 0; i < 20; ++i) touch("f" + std::to_string(100 + i) + ".mid");
  int n = file_list("*.mid", nullptr);
  std::string keys;
  for (int i = 0; i < 19; ++i) keys += "key down\n";
  script(keys + "key up\nkey enter\n");
  EXPECT_EQ(select(n), 17);  // 19 down: line 18 then one scroll; up: line 17 of base 1
  // After closing, the window's text is gone again.
  EXPECT_EQ(line(1), std::string(13, ' '));
}

TEST_F(SelectorTest, ShowsTheFirstEntriesWhileOpen) {
  touch("a.mid");
  touch("a-very-long-song-name.mid");
  int n = file_list("*.mid", nullptr);
  std::string l1, l2;
  sim().schedule(1000, [&] {
    l1 = line(1);
    l2 = line(2);
  });
  script("wait 1000\nkey enter\n");
  select(n);
  EXPECT_EQ(l1, "a-very-long-~");
  EXPECT_EQ(l2, "        a.mid");
}

TEST_F(SelectorTest, TheMousePointsAndClicks) {
  touch("a.mid");
  touch("b.mid");
  ASSERT_EQ(INIT_MOUSE(), -1);
  Mousef = 1;
  int n = file_list("*.mid", nullptr);
  // The window's lines are 16 pixels from y 32 (its title row): y 80 is line 3.
  script("click left 250 40\n");  // still on line 0: a cancel
  EXPECT_EQ(select(n), -1);
  script("mouse 250 80\nwait 100\nclick left 250 80\n");
  EXPECT_EQ(select(n), 2);
  script("mouse 250 52\nwait 100\nclick right 250 52\n");  // line 1
  EXPECT_EQ(select(n), 0);
  CLOSE_MOUSE();
  Mousef = -2;
}

TEST(ShownName, CutsToThirteenColumns) {
  struct Case {
    const char* name;
    const char* shown;
  } cases[] = {
      {"a.mid", "a.mid"},
      {"exactly13.mid", "exactly13.mid"},
      {"fourteen1.mid", "fourteen1.mid"},
      {"fourteen12.mid", "fourteen12.m~"},
      {"\xC3\xA9t\xC3\xA9-long-name.mid", "\xC3\xA9t\xC3\xA9-long-nam~"},
  };
  for (const Case& c : cases) {
    char out[kSelectColumns * 4 + 1];
    shown_name(c.name, out);
    EXPECT_STREQ(out, c.shown) << c.name;
  }
}

TEST_F(SelectorTest, PickingADirectoryEntersItWhenAllowed) {
  std::filesystem::create_directory("songs");
  touch("songs/in.mid");
  set_first_entry("new_file");
  // Line 1 new_file, 2 ".", 3 "..", 4 "songs"; then in songs: 1 new_file, 2 in.mid.
  script("key down\nkey down\nkey down\nkey down\nkey enter\nkey down\nkey down\nkey enter\n");
  const char* pick = select_file("*.mid", nullptr);
  ASSERT_NE(pick, nullptr);
  EXPECT_STREQ(pick, "in.mid");
  EXPECT_EQ(std::filesystem::current_path().filename(), "songs");
}

TEST_F(SelectorTest, ADirectoryIsNotEnteredWithoutTheFirstEntry) {
  std::filesystem::create_directory("songs");
  script("key down\nkey down\nkey down\nkey enter\n");  // "songs"
  EXPECT_EQ(select_file("*.ins", nullptr), nullptr);
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(dir.path()));
}

// The cells of text row r from column c0 to c1 (0-based, inclusive) as
// UTF-8, a full-width character once.
std::string cells_of(int r, int c0, int c1) {
  std::string out;
  for (int c = c0; c <= c1; ++c) {
    const platform::TextCell& t = platform::display().text[r][c];
    if (t.wide == 2) continue;
    char32_t ch = t.ch;
    if (ch < 0x80) {
      out += char(ch);
    } else if (ch < 0x800) {
      out += char(0xC0 | ch >> 6), out += char(0x80 | (ch & 0x3F));
    } else {
      out += char(0xE0 | ch >> 12), out += char(0x80 | (ch >> 6 & 0x3F)), out += char(0x80 | (ch & 0x3F));
    }
  }
  return out;
}

TEST_F(SelectorTest, NamesThatAreNotPlainAsciiStayOnTheirLineInsideTheFrame) {
  touch("a\nb.mid");
  touch("全角の名前です.mid");  // 18 cells
  int n = file_list("*.mid", nullptr);
  ASSERT_EQ(n, 4);
  std::vector<std::string> lines, edges;
  sim().schedule(sim().now_us() + 1000000, [&] {
    for (int i = 1; i <= 4; ++i) {
      lines.push_back(cells_of(2 + i, 25, 37));
      edges.push_back(cells_of(2 + i, 38, 40));  // under the frame, and beyond it
    }
  });
  script("wait 1000\nkey esc\n");
  select(n);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "      a?b.mid",
                       "全角の名前で~",
                       "            .", "           .."}));
  EXPECT_EQ(edges, std::vector<std::string>(4, "   "));
}

TEST_F(SelectorTest, AFolderThatCannotBeEnteredIsReportedAndTheSelectorStays) {
  std::filesystem::create_directory("gone");
  set_first_entry("new_file");
  // Lines: 1 new_file, 2 ".", 3 "..", 4 "gone"; the folder vanishes once listed.
  sim().schedule(sim().now_us() + 50000, [] { std::filesystem::remove("gone"); });
  std::string said1, said2, still;
  sim().schedule(sim().now_us() + 1600000, [&] {
    said1 = row(5).substr(21, 30);
    said2 = row(6).substr(21, 30);
  });
  sim().schedule(sim().now_us() + 2200000, [&] { still = line(4); });
  script("wait 100\nkey down\nkey down\nkey down\nkey down\nkey enter\nwait 500\nkey space\n"
         "wait 300\nkey up\nkey up\nkey up\nkey enter\n");
  const char* pick = select_file("*.mid", nullptr);
  EXPECT_EQ(said1, "can't open folder gone        ");
  EXPECT_EQ(said2, "No such file or directory     ");
  EXPECT_EQ(still, "         gone");
  ASSERT_NE(pick, nullptr);  // the answering key closed only the message
  EXPECT_STREQ(pick, "new_file");
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(dir.path()));
}

}  // namespace
}  // namespace stepstaff::test
