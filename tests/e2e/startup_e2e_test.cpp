#include "e2e/run_program.h"

namespace stepstaff::test {
namespace {

using StartUp = ProgramRun;

TEST_F(StartUp, GrphQEndsTheRunWithCodeZero) {
  // The capture after GRPH+Q never happens: the program has ended.
  // ESC first: start-up offers the file selector.
  EXPECT_EQ(run("wait 2000\nkey esc\nkey grph+q\nwait 2000\ntext after.txt\n"), 0);
  EXPECT_FALSE(exists("after.txt"));
}

TEST_F(StartUp, MoreThanThreeArgumentsEndAtOnce) {
  EXPECT_EQ(run("wait 100\ntext t.txt\n", "a b c d"), 0);
  EXPECT_NE(read_file("stderr.txt").find("too match argument"), std::string::npos);
  EXPECT_FALSE(exists("t.txt"));
}

TEST_F(StartUp, LettersRMCSelectTheSerialPortAndNoMouse) {
  ASSERT_EQ(run("wait 100\ntext t.txt\n", "r m c"), 0);
  std::string marks = text_row("t.txt", 0);
  EXPECT_EQ(marks.rfind("0 1 2 3 3.1A 3.2A 3.3A ", 0), 0u) << marks;
  EXPECT_EQ(marks.find("3.1B"), std::string::npos);
}

TEST_F(StartUp, TheBoardIsTriedWithoutR) {
  ASSERT_EQ(run("wait 100\ntext t.txt\n"), 0);
  EXPECT_EQ(text_row("t.txt", 0).rfind("0 1 2 3 3.1B 3.2B MIDI I/F OK", 0), 0u);
}

TEST_F(StartUp, CAndWTogetherGiveSchemeOne) {
  const std::string shot = "wait 3000\nshot s.png\n";
  ASSERT_EQ(run(shot, "c w"), 0);
  std::string cw = read_file("s.png");
  ASSERT_EQ(run(shot, "c"), 0);
  std::string c = read_file("s.png");
  ASSERT_EQ(run(shot, "w"), 0);
  std::string w = read_file("s.png");
  EXPECT_EQ(cw, c);
  EXPECT_NE(cw, w);
}

// A note entered on track 3 and played: its channel shows the mapping.
std::string played_on_track_3() {
  return "wait 2000\nkey esc\nwait 300\nkey shift+f1\nkey shift+f1\n"
         "midi 90 3C 50\nwait 100\nmidi 80 3C 00\nwait 300\nkey f6\nwait 2000\nmidiout m.txt\n";
}

TEST_F(StartUp, LetterQMapsTheChannelSlotsForTheQy10) {
  ASSERT_EQ(run(played_on_track_3(), "q"), 0);
  EXPECT_NE(read_file("m.txt").find(" 91\n3600000 3C\n3600000 50\n"), std::string::npos) << read_file("m.txt");
  ASSERT_EQ(run(played_on_track_3()), 0);
  EXPECT_NE(read_file("m.txt").find(" 92\n3600000 3C\n3600000 50\n"), std::string::npos) << read_file("m.txt");
}

}  // namespace
}  // namespace stepstaff::test
