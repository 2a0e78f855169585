#include <string>

#include "e2e/run_program.h"

namespace stepstaff::e2e {
namespace {

using Entry = ProgramRun;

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

}  // namespace
}  // namespace stepstaff::e2e
