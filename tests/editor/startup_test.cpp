#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "editor/config.h"
#include "editor/options.h"
#include "editor/startup.h"
#include "song/song_info.h"
#include "support/working_folder.h"

namespace stepstaff::test {
namespace {

struct OptionCase {
  std::vector<std::string> args;
  int scheme;
  bool q, m, r;
};

TEST(StartOptions, OnlyTheFirstLetterOfEachArgumentCounts) {
  const OptionCase cases[] = {
      {{}, 2, false, false, false},
      {{"r", "m", "c"}, 1, false, true, true},
      {{"c", "w"}, 1, false, false, false},
      {{"w", "c"}, 1, false, false, false},
      {{"w"}, 3, false, false, false},
      {{"-r"}, 2, false, false, false},
      {{"rmc"}, 2, false, false, true},
      {{"quiet", "window"}, 3, true, false, false},
  };
  for (const OptionCase& c : cases) {
    std::vector<char*> argv;
    for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
    StartOptions o = parse_options(static_cast<int>(argv.size()), argv.data());
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(color_scheme(o), c.scheme);
    EXPECT_EQ(o.q, c.q);
    EXPECT_EQ(o.m, c.m);
    EXPECT_EQ(o.r, c.r);
  }
}

TEST(StartOptions, Qy10ModeMapsTheChannelSlots) {
  reset_song_info();
  set_qy10_mode();
  const int expected[16] = {0, 0, 1, 2, 3, 4, 5, 6, 0, 7, 1, 2, 3, 4, 14, 5};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(INS[i], expected[i]) << "slot " << i;
  EXPECT_EQ(Instrument, 1);
  reset_song_info();
}

long Largest_block = 0;
bool fake_alloc(long bytes) { return bytes <= Largest_block; }

TEST(SongBlock, TheFirstSizeThatCanBeHadLess128K) {
  const std::pair<long, long> cases[] = {
      {1L << 30, kFullSongBlock}, {kFullSongBlock + kGivenBack, kFullSongBlock},
      {kFullSongBlock + kGivenBack - 1, 262144}, {393216, 262144}, {393215, 196608},
      {262144, 131072}, {196608, 65536}, {196607, 0},
  };
  for (auto [largest, size] : cases) {
    Largest_block = largest;
    EXPECT_EQ(song_block_size(fake_alloc), size) << "largest " << largest;
  }
}

TEST(SongBlock, WorkAreaStartsTwoParagraphsAboveTheAllocationsParagraph) {
  alignas(16) static uint8_t area[kWorkAreaSize + 64];
  for (int off : {0, 1, 15}) {
    uint8_t* start = work_area_start(area + off);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(start) % 16, 0u);
    EXPECT_EQ(start - area, 32) << "offset " << off;
  }
}

// Each case in its own directory, so MCONFIG.MS is what the case says.
class ConfigFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.emplace();
    dir_ = folder_->path();
    reset_config();
  }
  void TearDown() override {
    folder_.reset();
    reset_config();
  }
  static void write(const std::string& bytes) {
    std::FILE* f = std::fopen(kConfigFile, "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  std::optional<WorkingFolder> folder_;
  std::filesystem::path dir_;
};

TEST_F(ConfigFile, MissingKeeps96) {
  read_config();
  EXPECT_EQ(MCTRL, 96);
}

TEST_F(ConfigFile, EmptyGivesFF) {
  write("");
  read_config();
  EXPECT_EQ(MCTRL, 0xFF);
}

TEST_F(ConfigFile, TheFirstByteIsTheKey) {
  write(std::string("\x3C\x10", 2));
  read_config();
  EXPECT_EQ(MCTRL, 0x3C);
}

TEST_F(ConfigFile, WrittenAsOneByteReplacingTheOldFile) {
  write("abcdef");
  ASSERT_TRUE(write_config(72));
  EXPECT_EQ(std::filesystem::file_size(kConfigFile), 1u);
  read_config();
  EXPECT_EQ(MCTRL, 72);
}

TEST_F(ConfigFile, AFileThatCannotBeWrittenIsReported) {
  std::filesystem::create_directory(kConfigFile);  // even root cannot open it for writing
  EXPECT_FALSE(write_config(72));
}

}  // namespace
}  // namespace stepstaff::test
