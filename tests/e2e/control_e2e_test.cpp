// The whole program: the CTRL menu while CTRL is held, and records entered
// through the control dialogs, saved and read back by midicsv.
#include <string>

#include "e2e/run_program.h"

namespace stepstaff::test {
namespace {

using Control = ProgramRun;

TEST_F(Control, TheMenuShowsWhileCtrlIsHeldAndTheDialogsRecordsAreSaved) {
  // Each answer: the value, then Enter on the step prompt (step 0).
  ASSERT_EQ(run("wait 2000\nkey esc\nwait 300\n"
                "down ctrl\nwait 300\ntext menu.txt\nup ctrl\nwait 300\ntext gone.txt\n"
                "key ctrl+t\nwait 300\ntype 120\\r\nwait 200\ntype \\r\nwait 300\n"
                "key ctrl+v\nwait 300\ntype 0\\r\nwait 200\ntype \\r\nwait 300\n"
                "key ctrl+b\nwait 300\ntype 8192\\r\nwait 200\ntype \\r\nwait 300\n"
                "key ctrl+e\nwait 300\ntype 4310\\r\nwait 200\ntype \\r\nwait 300\n"
                "key ctrl+x\nwait 300\nkey down\nkey down\nkey enter\ntype abc\\r\nwait 200\ntype \\r\n"
                "wait 300\nkey f2\nwait 300\ntype song\\r\nwait 1000\n"),
            0);
  EXPECT_EQ(text_row("menu.txt", 6).substr(20, 21), "   Control code write");
  EXPECT_EQ(text_row("menu.txt", 7).substr(20, 16), "P:Program change");
  EXPECT_EQ(text_row("menu.txt", 20).substr(20, 14), "S:repeat Start");
  EXPECT_EQ(text_row("gone.txt", 6).find("Control code write"), std::string::npos);
  ASSERT_TRUE(exists("song.mid"));
  std::string cmd = "midicsv '" + (dir_ / "song.mid").string() + "' > '" + (dir_ / "song.csv").string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string csv = read_file("song.csv");
  // All at tick 0 of the first track, the later ones before the earlier
  // (each goes in after the meta and exclusive records that open the
  // cursor's place, a tempo at the cursor itself).
  EXPECT_NE(csv.find("1, 0, Tempo, 500000\n1, 0, System_exclusive, 3, 67, 16, 247\n"
                     "1, 0, Title_t, \"abc\"\n1, 0, Pitch_bend_c, 0, 8192\n1, 0, Control_c, 0, 7, 0\n"
                     "1, 0, End_track"),
            std::string::npos)
      << csv;
}

}  // namespace
}  // namespace stepstaff::test
