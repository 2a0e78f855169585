#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>

#include "editor/config.h"
#include "editor/editor_fixture.h"
#include "support/working_folder.h"
#include "editor/startup.h"
#include "midi/midi_driver.h"
#include "platform/machine.h"

namespace stepstaff::test {
namespace {

class SetConfig : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    folder_.emplace();
    dir_ = folder_->path();
    connect_board();
  }
  void TearDown() override {
    folder_.reset();
    EditorTest::TearDown();
  }
  std::optional<WorkingFolder> folder_;
  std::filesystem::path dir_;
};

TEST_F(SetConfig, TheFirstKeyPlayedBecomesTheShiftKeyAndIsSaved) {
  sim().schedule(300'000, [this] { sim().inject_midi({0x90, 0x48, 0x40}); });
  set_config();
  EXPECT_EQ(MCTRL, 0x48);
  std::FILE* f = std::fopen(kConfigFile, "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fgetc(f), 0x48);
  EXPECT_EQ(std::fgetc(f), EOF);
  std::fclose(f);
}

TEST_F(SetConfig, AStartByteCountsAsTheFirstEvent) {
  sim().schedule(100'000, [this] { sim().inject_midi({0xFA}); });
  set_config();
  EXPECT_EQ(MCTRL, 0xFA);
}

TEST_F(SetConfig, EscCancelsWithoutTouchingTheFile) {
  script("wait 200\nkey esc\n");
  set_config();
  EXPECT_EQ(MCTRL, 96);
  EXPECT_FALSE(std::filesystem::exists(kConfigFile));
}

TEST_F(SetConfig, AnUnwritableFileKeepsTheKeyForThisRunAndSaysSo) {
  std::filesystem::create_directory(kConfigFile);
  bool shown = false;
  sim().schedule(100'000, [this] { sim().inject_midi({0x90, 0x30, 0x40}); });
  sim().schedule(600'000, [&] {
    for (int r = 0; r < 25; ++r)
      if (row(r).find("can't write MCONFIG.MS") != std::string::npos) shown = true;
  });
  set_config();
  EXPECT_EQ(MCTRL, 0x30);
  EXPECT_TRUE(shown);
}

// Reading or writing a FIFO must not wait for a writer or reader that never
// comes; the child is stopped by the alarm if it does.
TEST_F(SetConfig, AConfigFileThatIsNotARegularFileCountsAsMissing) {
  ASSERT_EQ(::mkfifo(kConfigFile, 0666), 0);
  pid_t child = ::fork();
  if (child == 0) {
    ::alarm(5);
    MCTRL = kDefaultShiftKey;
    read_config();
    bool written = write_config(0x30);
    _exit(MCTRL == kDefaultShiftKey && !written ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "blocked on the FIFO";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace stepstaff::test
