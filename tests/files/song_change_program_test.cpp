// The whole program: a play key that continues (f7) after the song was
// replaced plays nothing of the song that was there before.
#include "e2e/run_program.h"

namespace stepstaff::test {
namespace {

using SongChange = ProgramRun;

// The MIDI log lines after the first n bytes of an earlier log.
std::string after(const std::string& log, const std::string& earlier) {
  return log.compare(0, earlier.size(), earlier) == 0 ? log.substr(earlier.size()) : log;
}

bool has_note_on(const std::string& lines) {
  std::istringstream in(lines);
  std::string t, b;
  while (in >> t >> b)
    if (b.size() == 2 && b[0] == '9') return true;
  return false;
}

TEST_F(SongChange, F7AfterNewFilePlaysNothingOfTheOldSong) {
  std::string notes;
  for (const char* n : {"3C", "3E", "40", "41", "43", "45", "47", "48"})
    notes += std::string("midi 90 ") + n + " 40\nwait 100\nmidi 80 " + n + " 00\nwait 100\n";
  // Stopped during the seventh note: its play position lies past where the
  // empty song's records end.
  ASSERT_EQ(run("wait 2000\nkey esc\nwait 500\nkey n\n" + notes +
                "wait 300\nkey f6\nwait 4500\nkey f6\nwait 1000\n"
                "key f1\nwait 500\nkey down\nkey enter\nwait 1000\n"
                "midiout before.txt\nkey f7\nwait 3000\nmidiout m.txt\n"),
            0);
  std::string before = read_file("before.txt");
  ASSERT_TRUE(has_note_on(before)) << before;  // the old song did play
  std::string rest = after(read_file("m.txt"), before);
  EXPECT_FALSE(has_note_on(rest)) << rest;
}

}  // namespace
}  // namespace stepstaff::test
