// The track channel list, the program list and the song name in the whole
// program: a muted track is silent and saved as before, a program goes out
// at once, and the name is shown, saved and shown again after loading.
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run_program.h"

namespace stepstaff::test {
namespace {

using TrackDialogs = ProgramRun;

// The bytes of a midiout capture, in hexadecimal.
std::vector<std::string> bytes_of(const std::string& capture) {
  std::vector<std::string> out;
  std::istringstream in(capture);
  unsigned long long us;
  std::string hex;
  while (in >> us >> hex) out.push_back(hex);
  return out;
}

std::string tap(const std::string& note) {
  return "midi 90 " + note + " 40\nwait 150\nmidi 80 " + note + " 00\nwait 150\n";
}

TEST_F(TrackDialogs, MutedTrackProgramAndNameReachPlaybackTheFileAndTheNextLoad) {
  std::string s = "wait 2000\nkey esc\nwait 300\nkey n\nwait 200\n" + tap("3C") + tap("3C");
  s += "key shift+f1\nwait 300\n" + tap("40") + tap("40");
  s += "key grph+t\nwait 300\nkey down\nkey down\nkey space\nkey esc\nwait 300\n";  // track 2 muted
  s += "key f5\nwait 300\nkey down\nkey enter\nwait 300\nkey down\nkey right\nkey esc\nwait 300\nmidiout chosen.txt\n";
  s += "key f3\nwait 300\ntype Blue\\r\nwait 300\ntext named.txt\n";
  s += "key f2\nwait 300\ntype song\\r\nwait 1000\n";
  s += "key f6\nwait 3000\nmidiout played.txt\n";
  ASSERT_EQ(run(s), 0);
  // The last bytes out before the name dialog: the program, at once.
  const std::string chosen = read_file("chosen.txt");
  const std::vector<std::string> last = bytes_of(chosen);
  ASSERT_GE(last.size(), 2u);
  EXPECT_EQ(last[last.size() - 2] + " " + last.back(), "C0 01") << chosen;
  EXPECT_EQ(text_row("named.txt", 1).substr(5, 5), "Blue ");

  // After the choice: track 1's notes on channel 1, none of muted track 2.
  const std::string played = read_file("played.txt").substr(chosen.size());
  EXPECT_NE(played.find(" 90\n"), std::string::npos) << played;
  const std::vector<std::string> out = bytes_of(played);
  for (size_t i = 0; i + 1 < out.size(); ++i) {
    EXPECT_NE(out[i], "91") << played;
    if (out[i] == "90") {
      EXPECT_EQ(out[i + 1], "3C") << played;
    }
  }

  std::string cmd = "midicsv '" + (dir_ / "song.mid").string() + "' > '" + (dir_ / "song.csv").string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string csv = read_file("song.csv");
  EXPECT_NE(csv.find("1, 0, Text_t, \"Blue\"\n"), std::string::npos) << csv;
  // The muted track is written on its own channel, as every muted track is.
  EXPECT_NE(csv.find("2, 0, Note_on_c, 1, 64, 64\n"), std::string::npos) << csv;

  ASSERT_EQ(run("wait 2000\nkey down\nkey down\nkey enter\nwait 1000\ntext loaded.txt\n"), 0);
  EXPECT_EQ(text_row("loaded.txt", 1).substr(5, 5), "Blue ");
}

}  // namespace
}  // namespace stepstaff::test
