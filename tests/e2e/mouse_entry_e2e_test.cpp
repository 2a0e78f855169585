// The whole program driven by the mouse alone: notes entered and deleted on
// the staff, the palette's buttons, the semitone window, and what reaches
// the saved file (read back by midicsv).
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/run_program.h"

namespace stepstaff::test {
namespace {

using MouseEntry = ProgramRun;
using Notes = std::vector<std::pair<int, int>>;  // (tick, note) of each note-on

const std::string kStart = "wait 2000\nkey esc\nwait 300\n";
const std::string kSave = "wait 300\nkey f2\nwait 300\ntype song\\r\nwait 1000\n";

// Rows of the first staff: middle C, E4 and G4 (their heads' rows).
constexpr int kC4 = 104, kE4 = 98, kG4 = 92;

// A hover at (x, y) and then a left click there.
std::string enter(int x, int y) {
  std::string at = std::to_string(x) + " " + std::to_string(y);
  return "mouse " + at + "\nwait 300\nclick left " + at + "\nwait 400\n";
}

class SavedNotes : public MouseEntry {
 protected:
  std::string file_ = "song.mid";
  std::string csv() {
    EXPECT_TRUE(exists(file_));
    std::string cmd = "midicsv '" + (dir_ / file_).string() + "' > '" + (dir_ / "song.csv").string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return read_file("song.csv");
  }
  Notes saved_notes() {
    std::istringstream in(csv());
    Notes out;
    for (std::string line; std::getline(in, line);) {
      if (line.find("Note_on_c") == std::string::npos) continue;
      int track, tick, ch, note, vel;
      char name[16];
      if (std::sscanf(line.c_str(), "%d, %d, %15[^,], %d, %d, %d", &track, &tick, name, &ch, &note, &vel) == 6 &&
          vel > 0)
        out.push_back({tick, note});
    }
    return out;
  }
  // Ticks of the file's quarter note.
  int quarter() {
    std::istringstream in(csv());
    std::string line;
    std::getline(in, line);
    int a, b, fmt, tracks, division;
    char name[16];
    if (std::sscanf(line.c_str(), "%d, %d, %15[^,], %d, %d, %d", &a, &b, name, &fmt, &tracks, &division) != 6) return 0;
    return division;
  }
};

TEST_F(SavedNotes, ClicksOnStaffRowsEnterTheirPitchesOneAfterAnother) {
  // An eighth note is 48 pixels at the start's scale: each click goes where
  // the last note ends.
  ASSERT_EQ(run(kStart + enter(62, kC4) + enter(110, kE4) + enter(158, kG4) + kSave), 0);
  int q = quarter();
  ASSERT_GT(q, 0);
  EXPECT_EQ(saved_notes(), (Notes{{0, 60}, {q / 2, 64}, {q, 67}}));
}

TEST_F(SavedNotes, AClickOnAChordNoteJoinsAndDeletesAndLaterNotesKeepTheirTimes) {
  // C4 at the end, E4 into its chord, then C4 (the step's carrier) deleted:
  // E4 takes the step, so G4 entered after it still comes an eighth later.
  ASSERT_EQ(run(kStart + enter(62, kC4) + enter(62, kE4) + enter(62, kC4) + enter(110, kG4) + kSave), 0);
  int q = quarter();
  EXPECT_EQ(saved_notes(), (Notes{{0, 64}, {q / 2, 67}}));
}

TEST_F(SavedNotes, RestModeEntersARestAndTheToggleGoesBackToNotes) {
  ASSERT_EQ(run(kStart + "click left 475 390\nwait 400\n" + enter(62, kC4) + "click left 455 390\nwait 400\n" +
                enter(110, kE4) + "midiout out.txt\n" + kSave),
            0);
  int q = quarter();
  EXPECT_EQ(saved_notes(), (Notes{{q / 2, 64}}));
  // Only the note sounded; the rest did not.
  std::string out = read_file("out.txt");
  EXPECT_EQ(out.find(" 3C"), std::string::npos) << out;
}

TEST_F(SavedNotes, ThePalettesNoteValueFieldChoosesTheLength) {
  // x 300: the quarter note's field; the second note then comes a quarter
  // (96 pixels) later.
  ASSERT_EQ(run(kStart + "click left 300 390\nwait 400\n" + enter(62, kC4) + enter(158, kE4) + kSave), 0);
  int q = quarter();
  EXPECT_EQ(saved_notes(), (Notes{{0, 60}, {q, 64}}));
}

TEST_F(SavedNotes, TwoQuickPressesEnterNothing) {
  ASSERT_EQ(run(kStart + "mouse 62 104\nwait 300\npress left\nwait 20\nrelease left\nwait 50\npress left\nwait 20\n"
                "release left\nwait 500\n" +
                "click left 460 390\nwait 400\n" + kSave),
            0);
  EXPECT_EQ(saved_notes(), Notes{});
}

TEST_F(SavedNotes, TheSemitoneWindowRaisesAndLowersTheNoteUnderTheMouse) {
  // The window stands at column 40, row 15 for the first track: "#" on its
  // second row (y 240-255), "b" on its third. C4 twice up is D4, a row
  // higher, where it is lowered again.
  std::string up = "click right 62 104\nwait 400\nmouse 320 246\nwait 300\nclick left 320 246\nwait 400\n";
  ASSERT_EQ(run(kStart + enter(62, kC4) + up + up + "mouse 62 101\nwait 300\nclick right 62 101\nwait 400\n"
                "mouse 320 262\nwait 300\nclick left 320 262\nwait 400\n" + kSave),
            0);
  EXPECT_EQ(saved_notes(), (Notes{{0, 61}}));
}

TEST_F(SavedNotes, TheStaffRowsFollowTheKeySignatureOfTheLoadedSong) {
  // D major: the F row enters F sharp.
  const std::string track("\x00\xFF\x59\x02\x02\x00\x00\xFF\x2F\x00", 10);
  write_file("key.mid", std::string("MThd\0\0\0\x06\0\x01\0\x01\0\x18MTrk\0\0\0\x0A", 22) + track);
  // f2 saves a loaded song over its own file (y).
  ASSERT_EQ(run("wait 2000\nkey down\nkey down\nkey enter\nwait 1000\n" + enter(62, 95) + "key f2\nwait 300\nkey y\nwait 1000\n"),
            0);
  file_ = "key.mid";
  EXPECT_EQ(saved_notes(), (Notes{{0, 66}}));
}

TEST_F(SavedNotes, RowsWithoutAPitchAndPaletteGapsEnterAndChooseNothing) {
  // The two top and the two bottom rows of a system have no staff step; the
  // palette's edges and gaps leave the eighth note chosen.
  std::string s = kStart;
  for (int y : {37, 38, 149, 150}) s += enter(62, y);
  for (int x : {100, 200, 400, 450, 490}) s += "click left " + std::to_string(x) + " 390\nwait 400\n";
  ASSERT_EQ(run(s + enter(62, kC4) + enter(110, kE4) + kSave), 0);
  int q = quarter();
  EXPECT_EQ(saved_notes(), (Notes{{0, 60}, {q / 2, 64}}));
}

TEST_F(MouseEntry, ARightClickAwayFromNotesOpensBothMenusAndRunsTheClickedLine) {
  // GRPH's "J:phrase Jump" is the left window's ninth line (y 248), CTRL's
  // "T:Tempo" the right window's tenth (y 264).
  ASSERT_EQ(run(kStart + "click right 300 250\nwait 400\ntext menus.txt\nmouse 180 248\nwait 300\n"
                "click left 180 248\nwait 400\ntext jump.txt\nkey esc\nwait 300\n"
                "click right 300 250\nwait 400\nmouse 400 264\nwait 300\nclick left 400 264\nwait 400\n"
                "text tempo.txt\nkey esc\nwait 300\nkey esc\nwait 300\n"),
            0);
  EXPECT_EQ(text_row("menus.txt", 7).substr(18, 44), "S:set Start_marker         P:Program change ");
  EXPECT_NE(read_file("jump.txt").find("phrase_jump"), std::string::npos) << read_file("jump.txt");
  EXPECT_NE(read_file("tempo.txt").find("Tempo"), std::string::npos) << read_file("tempo.txt");
  EXPECT_EQ(read_file("tempo.txt").find("Graph command"), std::string::npos);
}

TEST_F(MouseEntry, TheFunctionKeyBarAndTrackButtonsActAsTheirKeys) {
  // f2's field (x 64-127) asks for a name and saves; the track buttons move
  // as SHIFT+f1 and SHIFT+f2 do.
  ASSERT_EQ(run(kStart + "click left 8 390\nwait 400\nclick left 8 390\nwait 400\ntext two.txt\n"
                "click left 8 50\nwait 400\ntext one.txt\nclick left 100 8\nwait 300\ntype song\\r\nwait 1000\n"),
            0);
  EXPECT_NE(text_row("two.txt", 1).find("Trk  3"), std::string::npos) << text_row("two.txt", 1);
  EXPECT_NE(text_row("one.txt", 1).find("Trk  2"), std::string::npos) << text_row("one.txt", 1);
  EXPECT_TRUE(exists("song.mid"));
}

}  // namespace
}  // namespace stepstaff::test
