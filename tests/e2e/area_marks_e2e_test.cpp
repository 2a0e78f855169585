// The marked area and the marks through the program's own keys: a copy that
// reaches the saved file, the area column and a mark box on the screen, and
// a new song that starts with neither.
#include <string>
#include <vector>

#include "e2e/run_program.h"
#include "files/smf_reader.h"
#include "song/record.h"
#include "song/track.h"
#include "support/png_read.h"

namespace stepstaff::test {
namespace {

using AreaAndMarks = ProgramRun;

std::string tap(const std::string& note) {
  return "midi 90 " + note + " 40\nwait 150\nmidi 80 " + note + " 00\nwait 150\n";
}
std::string keys(const std::string& key, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "key " + key + "\nwait 200\n";
  return s;
}

// Quarter notes are 96 pixels wide; a time position's column and mark box
// start 7 pixels into it, on the first system (x from 52, y from 37).
constexpr int kBoxX = 52 + 7;
int box_x(int quarter) { return kBoxX + 96 * quarter; }

TEST_F(AreaAndMarks, CopiedAreaIsSavedAndColumnAndMarkAreDrawn) {
  std::string s = "wait 2000\nkey esc\nwait 300\nkey n\nwait 200\n" + tap("3C") + tap("3E") + tap("40");
  s += keys("left", 3) + keys("grph+s", 1) + keys("right", 1) + keys("grph+e", 1) + "shot area.png\n";
  s += keys("shift+rollup", 1) + keys("grph+c", 1) + keys("grph+m", 1) + "shot mark.png\n";
  s += "key f2\nwait 300\ntype song\\r\nwait 1000\n";
  ASSERT_EQ(run(s), 0);

  std::string file = read_file("song.mid");
  SmfRead read;
  ASSERT_TRUE(std2song(reinterpret_cast<const uint8_t*>(file.data()), file.size(), kDefaultSongBlock - 17,
                       read))
      << read.reason;
  std::string err;
  std::vector<uint8_t> notes;
  const std::vector<uint8_t>& t = read.song.track[0];
  for (size_t i = 0; i < t.size(); i += size_of(&t[i]))
    if (t[i] < 0x80) notes.push_back(t[i]);
  EXPECT_EQ(notes, (std::vector<uint8_t>{60, 62, 64, 60, 62}));

  RgbaImage area, mark;
  ASSERT_TRUE(read_png((dir_ / "area.png").string(), &area, &err)) << err;
  ASSERT_TRUE(read_png((dir_ / "mark.png").string(), &mark, &err)) << err;
  const uint32_t back = area.rgb(52 + 300, 37 + 20);
  const uint32_t column = area.rgb(box_x(0) + 1, 37 + 20);
  EXPECT_NE(column, back);
  EXPECT_EQ(area.rgb(box_x(1) + 17, 37 + 112), column);  // the second position too
  EXPECT_EQ(area.rgb(box_x(2) + 1, 37 + 20), back);       // not the third
  // The mark on the copy's first record at the fourth quarter: its box.
  EXPECT_EQ(mark.rgb(box_x(3), 37 + 60), column);
  EXPECT_EQ(mark.rgb(box_x(3) + 18, 37 + 60), column);
  EXPECT_EQ(mark.rgb(box_x(3) + 9, 37 + 2), column);
  EXPECT_EQ(mark.rgb(box_x(3) + 9, 37 + 60), back);
}

TEST_F(AreaAndMarks, ANewSongStartsWithoutTheOldMarksAndArea) {
  std::string s = "wait 2000\nkey esc\nwait 300\nkey n\nwait 200\n" + tap("3C") + tap("3E") + tap("40");
  s += keys("left", 3) + keys("grph+s", 1) + keys("grph+m", 1) + keys("right", 1) + keys("grph+m", 1);
  // The old song is let go unsaved, the selector's new_file entry, then one
  // note. The old marks' places now lie in other tracks.
  s += "key f1\nkey l\nwait 500\nkey down\nkey enter\nwait 1000\nkey n\nwait 200\n" + tap("3C") +
       keys("grph+right", 1) + "text right.txt\n" + keys("grph+left", 1) + "text left.txt\nshot new.png\n";
  ASSERT_EQ(run(s), 0);
  EXPECT_NE(text_row("right.txt", 1).find("Trk  1"), std::string::npos) << text_row("right.txt", 1);
  EXPECT_NE(text_row("left.txt", 1).find("Trk  1"), std::string::npos) << text_row("left.txt", 1);
  RgbaImage fresh;
  std::string err;
  ASSERT_TRUE(read_png((dir_ / "new.png").string(), &fresh, &err)) << err;
  const uint32_t back = fresh.rgb(52 + 300, 37 + 20);
  EXPECT_EQ(fresh.rgb(box_x(0) + 1, 37 + 20), back);  // no area column
  EXPECT_EQ(fresh.rgb(box_x(0), 37 + 60), back);      // no mark box
}

}  // namespace
}  // namespace stepstaff::test
