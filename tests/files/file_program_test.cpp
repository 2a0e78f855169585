// The whole program: f2 saves what was entered, f1 offers the file and loads
// it back, on the simulated machine.
#include "e2e/run_program.h"

namespace stepstaff::test {
namespace {

using FileKeys = ProgramRun;

const char* kEnterAndSave =
    "wait 2000\nkey esc\nwait 500\nkey n\n"  // cancel the start-up selector
    "midi 90 3C 40\nwait 150\nmidi 80 3C 00\nwait 150\n"
    "midi 90 3E 40\nwait 150\nmidi 80 3E 00\nwait 300\n"
    "key f2\nwait 300\ntype tune\\r\nwait 500\n";

TEST_F(FileKeys, F2SavesTheSongAndF1ListsAndLoadsIt) {
  ASSERT_EQ(run(std::string(kEnterAndSave) +
                "key f1\nwait 500\ntext list.txt\nkey down\nkey down\nkey enter\nwait 1000\n"
                "text after.txt\n"),
            0);
  ASSERT_TRUE(exists("tune.mid"));
  std::string f = read_file("tune.mid");
  ASSERT_GT(f.size(), 22u);
  EXPECT_EQ(f.substr(0, 14), std::string("MThd\0\0\0\6\0\1\0\x10\0\x18", 14));
  // Track 0: tempo, key and time signature, then the two notes.
  EXPECT_NE(f.find(std::string("\x00\x90\x3C\x40\x10\x3C\x00\x08\x3E\x40\x10\x3E\x00\x08\xFF\x2F\x00", 17)),
            std::string::npos);
  EXPECT_NE(text_row("list.txt", 3).find("new_file"), std::string::npos);
  EXPECT_NE(text_row("list.txt", 4).find("tune.mid"), std::string::npos);
  EXPECT_NE(text_row("after.txt", 1).find("Trk  1"), std::string::npos) << text_row("after.txt", 1);
}

TEST_F(FileKeys, ASecondSaveAsksBeforeReplacing) {
  ASSERT_EQ(run(std::string(kEnterAndSave) + "key f2\nwait 300\ntext ask.txt\nkey y\nwait 300\n"), 0);
  EXPECT_NE(text_row("ask.txt", 5).find("over write (y) rename (r)"), std::string::npos)
      << text_row("ask.txt", 5);
  EXPECT_TRUE(exists("tune.mid"));
}

}  // namespace
}  // namespace stepstaff::test
