// The built program run on the simulated machine by a script.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/png_read.h"

namespace stepstaff::test {
namespace {

class SimRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/stepstaff-run-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  // Runs the program with the script; returns its exit code.
  int run(const std::string& script, const std::string& env = "") {
    write("script.txt", script);
    std::string cmd = "cd '" + dir_ + "' && " + env + " STEPSTAFF_SCRIPT=script.txt '" +
                      STEPSTAFF_BINARY + "' 2> stderr.txt";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ + "/" + name) << text;
  }
  std::string read(const std::string& name) {
    std::ifstream in(dir_ + "/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool exists(const std::string& name) { return std::ifstream(dir_ + "/" + name).good(); }

  std::string dir_;
};

TEST_F(SimRunTest, WritesScreenTextAndMidiLog) {
  ASSERT_EQ(run("wait 500\nshot screen.png\ntext screen.txt\nmidiout midi.txt\n"), 0)
      << read("stderr.txt");
  std::string text = read("screen.txt");
  ASSERT_EQ(text.size(), 25u * 81u);
  EXPECT_EQ(text.substr(0, 8), "0 1 2 3 ");  // the start-up marks
  EXPECT_EQ(text[80], '\n');
  RgbaImage png;
  std::string error;
  ASSERT_TRUE(read_png(dir_ + "/screen.png", &png, &error)) << error;
  EXPECT_EQ(png.width, 640);
  EXPECT_EQ(png.height, 400);
  int lit = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 72; ++x) lit += png.rgb(x, y) == 0xFFFFFF;
  EXPECT_GT(lit, 50) << "the marks are drawn in white";
  EXPECT_TRUE(exists("midi.txt"));
  EXPECT_EQ(read("midi.txt"), "");
}

TEST_F(SimRunTest, QuitAndTheProgramsOwnExitWriteNothingMore) {
  EXPECT_EQ(run("quit\ntext after.txt\n"), 0);
  EXPECT_FALSE(exists("after.txt"));
  // ESC first: start-up offers the file selector.
  EXPECT_EQ(run("wait 1000\nkey esc\nkey grph+q\nwait 1000\ntext after.txt\n"), 0);
  EXPECT_FALSE(exists("after.txt"));
}

TEST_F(SimRunTest, ABadScriptStopsBeforeTheProgramStarts) {
  EXPECT_EQ(run("wait 10\nshot a.png\nfrobnicate 3\n"), 2);
  EXPECT_NE(read("stderr.txt").find("script line 3: unknown command 'frobnicate'"),
            std::string::npos)
      << read("stderr.txt");
  EXPECT_FALSE(exists("a.png"));
  // A line of a vertical tab once crashed the program instead.
  EXPECT_EQ(run("wait 10\n\v\n"), 2);
  EXPECT_NE(read("stderr.txt").find("script line 2: control character 0x0B"), std::string::npos)
      << read("stderr.txt");
}

TEST_F(SimRunTest, AFailedCaptureIsReportedAndFailsTheRun) {
  EXPECT_EQ(run("text no/such/dir/t.txt\ntext t.txt\n"), 1);
  EXPECT_NE(read("stderr.txt").find("script line 1: cannot write"), std::string::npos);
  EXPECT_TRUE(exists("t.txt"));
}

TEST_F(SimRunTest, AMissingFontIsAMessageNotACrash) {
  EXPECT_EQ(run("shot s.png\ntext t.txt\n", "STEPSTAFF_FONT_DIR=/nonexistent"), 0);
  EXPECT_NE(read("stderr.txt").find("cannot read the font"), std::string::npos);
  EXPECT_EQ(read("t.txt").substr(0, 8), "0 1 2 3 ");
}

}  // namespace
}  // namespace stepstaff::test
