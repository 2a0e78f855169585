// CTRL+Z and CTRL+Y in the built program: the CTRL menu's two new lines,
// a note taken back and put in again, and a new song that has nothing to
// undo.
#include <string>

#include "e2e/run_program.h"

namespace stepstaff::test {
namespace {

using Undo = ProgramRun;

std::string taps(const std::string& note, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "midi 90 " + note + " 40\nwait 150\nmidi 80 " + note + " 00\nwait 150\n";
  return s;
}

bool has(const std::string& row, const std::string& text) { return row.find(text) != std::string::npos; }

TEST_F(Undo, TheCtrlMenuShowsUndoAndRedoOnItsLastLines) {
  ASSERT_EQ(run("wait 2000\nkey esc\ndown ctrl\nwait 500\ntext m.txt\nup ctrl\nwait 300\n"), 0);
  std::string menu = read_file("m.txt");
  const size_t repeat = menu.find("S:repeat Start"), undo = menu.find("Z:undo"), redo = menu.find("Y:redo");
  ASSERT_NE(repeat, std::string::npos) << menu;
  ASSERT_NE(undo, std::string::npos) << menu;
  ASSERT_NE(redo, std::string::npos) << menu;
  EXPECT_LT(repeat, undo);
  EXPECT_LT(undo, redo);
}

TEST_F(Undo, ANoteIsTakenBackAndPutInAgain) {
  // Eight quarter notes fill two bars; the undo takes the eighth back.
  ASSERT_EQ(run("wait 2000\nkey esc\nkey n\n" + taps("3C", 8) + "wait 500\nkey ctrl+z\nwait 300\ntext u.txt\n" +
                "key ctrl+y\nwait 300\ntext r.txt\n"),
            0);
  const std::string undone = text_row("u.txt", 1), redone = text_row("r.txt", 1);
  EXPECT_TRUE(has(undone, "undo: note entry")) << undone;
  EXPECT_TRUE(has(undone, "Phs   2")) << undone;
  EXPECT_TRUE(has(redone, "redo: note entry")) << redone;
  EXPECT_TRUE(has(redone, "Phs   3")) << redone;
}

TEST_F(Undo, ANewSongHasNothingToUndo) {
  // f1, l (load without saving), then Enter on the selector's new_file line
  // (below its title): a new song.
  ASSERT_EQ(run("wait 2000\nkey esc\nkey n\n" + taps("3C", 4) + "wait 300\nkey f1\nkey l\nwait 500\nkey down\nkey enter\n" +
                "wait 500\nkey ctrl+z\nwait 300\ntext t.txt\n"),
            0);
  const std::string status = text_row("t.txt", 1);
  EXPECT_FALSE(has(status, "undo:")) << status;
  EXPECT_TRUE(has(status, "Phs   1")) << status;
}

}  // namespace
}  // namespace stepstaff::test
