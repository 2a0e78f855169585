// Instrument files: what they put into the sound and drum lists, and the
// files that are refused with both lists left as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files/file_selector.h"
#include "files/temp_dir.h"
#include "mouse/instrument_names.h"
#include "platform/console.h"
#include "support/sim_fixture.h"

namespace stepstaff::test {
namespace {


class InstrumentFile : public SimFixture {
 protected:
  void SetUp() override {
    SimFixture::SetUp();
    reset_instrument_names();
  }
  void TearDown() override {
    reset_instrument_names();
    SimFixture::TearDown();
  }
  std::string put(const std::string& name, const std::string& text) {
    std::string p = dir_.file(name);
    TempDir::write(p, std::vector<uint8_t>(text.begin(), text.end()));
    return p;
  }
  // Both lists as one string a name, for comparing before and after.
  static std::vector<std::string> lists() {
    std::vector<std::string> v;
    for (auto& n : Sound_name) v.emplace_back(n, sizeof n);
    for (auto& n : Drum_name) v.emplace_back(n, sizeof n);
    return v;
  }
  TempDir dir_;
};

TEST_F(InstrumentFile, BuiltInNamesAreThereFromTheStart) {
  EXPECT_STREQ(Sound_name[0], "Rckpiano");
  EXPECT_STREQ(Sound_name[29], "SynLead2");
  EXPECT_STREQ(Sound_name[30], "");
  EXPECT_STREQ(Drum_name[0], "BD1");
  EXPECT_STREQ(Drum_name[25], "Shaker");
  EXPECT_STREQ(Drum_name[26], "");
}

TEST_F(InstrumentFile, ThreeSoundsEndTwoDrumsEndEmptyTheRest) {
  ASSERT_TRUE(load_ins(put("kit.ins", "Piano\nBass\nStrings\nEND\nKick\nSnare\nEND\n").c_str()));
  EXPECT_STREQ(Sound_name[0], "Piano");
  EXPECT_STREQ(Sound_name[2], "Strings");
  for (int i = 3; i < kSoundNames; ++i) EXPECT_EQ(Sound_name[i][0], 0) << i;
  EXPECT_STREQ(Drum_name[0], "Kick");
  EXPECT_STREQ(Drum_name[1], "Snare");
  for (int i = 2; i < kDrumNames; ++i) EXPECT_EQ(Drum_name[i][0], 0) << i;
}

// The text of a file, and the first two sound and drum names it gives.
TEST_F(InstrumentFile, TextAsPeopleWriteIt) {
  struct Case {
    const char* what;
    std::string text;
    const char* s0;
    const char* s1;
    const char* d0;
    const char* d1;
  };
  const Case cases[] = {
      {"CRLF line ends", "Piano\r\nBass\r\nEND\r\nKick\r\nSnare\r\nEND\r\n", "Piano", "Bass", "Kick", "Snare"},
      {"a byte-order mark", "\xEF\xBB\xBFPiano\nBass\nEND\nKick\nEND\n", "Piano", "Bass", "Kick", ""},
      {"long names cut at 16, the rest of the line dropped",
       "A name of more than sixteen\nBass\nEND\n0123456789abcdefXYZ\nSnare\n", "A name of more t", "Bass",
       "0123456789abcdef", "Snare"},
      {"the file ends without END", "Piano\nBass", "Piano", "Bass", "", ""},
      {"the file ends in the drum section", "Piano\nEND\nKick", "Piano", "", "Kick", ""},
      {"DOS's end mark ends the file", "Piano\nEND\nKick\n\x1AJunk\n", "Piano", "", "Kick", ""},
      {"a cut character is left out whole", "abcdefghijklmno\xC3\xA9xyz\nEND\nEND\n", "abcdefghijklmno", "", "",
       ""},
      {"lines beginning with END end a section", "Piano\nENDING\nKick\nEND\n", "Piano", "", "Kick", ""},
      {"an empty file empties both lists", "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    reset_instrument_names();
    ASSERT_TRUE(load_ins(put("a.ins", c.text).c_str())) << c.what;
    EXPECT_STREQ(Sound_name[0], c.s0) << c.what;
    EXPECT_STREQ(Sound_name[1], c.s1) << c.what;
    EXPECT_STREQ(Drum_name[0], c.d0) << c.what;
    EXPECT_STREQ(Drum_name[1], c.d1) << c.what;
    for (auto& n : Sound_name) EXPECT_LE(std::strlen(n), 16u) << c.what;
  }
}

TEST_F(InstrumentFile, AFullSoundSectionNeedsNoEnd) {
  std::string text;
  for (int i = 0; i < kSoundNames; ++i) text += "S" + std::to_string(i) + "\n";
  text += "Kick\nEND\n";
  ASSERT_TRUE(load_ins(put("full.ins", text).c_str()));
  EXPECT_STREQ(Sound_name[127], "S127");
  EXPECT_STREQ(Drum_name[0], "Kick");
  EXPECT_STREQ(Drum_name[1], "");
}

TEST_F(InstrumentFile, MoreNamesThanEntriesStayOutOfTheLists) {
  std::string text;
  for (int i = 0; i < kSoundNames + kDrumNames + 50; ++i) text += "N" + std::to_string(i) + "\n";
  ASSERT_TRUE(load_ins(put("many.ins", text).c_str()));
  EXPECT_STREQ(Sound_name[127], "N127");
  EXPECT_STREQ(Drum_name[0], "N128");
  EXPECT_STREQ(Drum_name[99], "N227");
}

TEST_F(InstrumentFile, AMissingFileIsNamedAndChangesNothing) {
  ASSERT_TRUE(load_ins(put("kit.ins", "Piano\nEND\nKick\nEND\n").c_str()));
  const auto before = lists();
  platform::con::gotoxy(1, 5);
  EXPECT_FALSE(load_ins("none.ins"));
  EXPECT_EQ(lists(), before);
  EXPECT_EQ(row(4).substr(0, 20), "none.ins can't find ");
}

TEST_F(InstrumentFile, FilesThatAreNotTextAreRefused) {
  std::filesystem::create_directory(dir_.file("folder.ins"));
  put("binary.ins", std::string("Piano\nEND\n\x00\x01\x02", 13));
  put("locked.ins", "Piano\nEND\n");
  ::chmod(dir_.file("locked.ins").c_str(), 0);
  ::mkfifo(dir_.file("pipe.ins").c_str(), 0600);
  struct Case {
    const char* file;
    const char* reason;
  };
  const Case cases[] = {
      {"folder.ins", "it is a folder"},
      {"binary.ins", "not a text file"},
      {"pipe.ins", "not a text file"},
      {"locked.ins", "Permission denied"},
  };
  const auto before = lists();
  for (const Case& c : cases) {
    if (std::string(c.file) == "locked.ins" && ::geteuid() == 0) continue;  // root reads it anyway
    std::string message;
    EXPECT_FALSE(read_ins(dir_.file(c.file).c_str(), message)) << c.file;
    EXPECT_EQ(message, dir_.file(c.file) + " can't load: " + c.reason);
    EXPECT_EQ(lists(), before) << c.file;
  }
}

TEST_F(InstrumentFile, StartUpLoadsTheFirstInsFileOfTheFolder) {
  put("b.ins", "Second\nEND\nEND\n");
  put("a.INS", "First\nEND\nEND\n");
  auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  EXPECT_TRUE(load_first_ins());
  std::filesystem::current_path(old);
  EXPECT_STREQ(Sound_name[0], "First");
}

TEST_F(InstrumentFile, AFolderWithoutInsFilesKeepsTheBuiltInNames) {
  auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  EXPECT_TRUE(load_first_ins());
  std::filesystem::current_path(old);
  EXPECT_STREQ(Drum_name[0], "BD1");
}

class ChoosingAnInstrumentFile : public InstrumentFile {
 protected:
  void SetUp() override {
    InstrumentFile::SetUp();
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    InstrumentFile::TearDown();
  }
  std::filesystem::path old_;
};

TEST_F(ChoosingAnInstrumentFile, TheChosenFileIsLoaded) {
  put("a.ins", "First\nEND\nEND\n");
  put("b.ins", "Second\nEND\nKick\nEND\n");
  put("song.mid", "MThd");
  set_first_entry("new_file");  // left by a load; the selector empties it
  script("key down\nkey down\nkey enter\n");
  set_instruments();
  EXPECT_STREQ(Sound_name[0], "Second");
  EXPECT_STREQ(Drum_name[0], "Kick");
  EXPECT_EQ(F_name[0].name, std::string("a.ins"));
}

TEST_F(ChoosingAnInstrumentFile, CancellingOrPickingAFolderChangesNothing) {
  std::filesystem::create_directory(dir_.file("kits.ins"));
  put("a.ins", "First\nEND\nEND\n");
  const auto before = lists();
  // The list: a.ins, then the folders ".", ".." and kits.ins.
  for (const char* keys : {"key esc\n", "key down\nkey down\nkey down\nkey down\nkey enter\n"}) {
    script(keys);
    set_instruments();
    EXPECT_EQ(lists(), before) << keys;
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(dir_.path())) << keys;
  }
}

TEST_F(ChoosingAnInstrumentFile, ARefusedFileIsSaidInAMessageBox) {
  put("bad.ins", std::string("\x00\x01", 2));
  const auto before = lists();
  std::string shown;
  script("key down\nkey enter\nwait 500\nkey enter\n");
  sim().schedule(sim().now_us() + 900000, [&] {
    for (int r = 0; r < 25; ++r) shown += row(r);
  });
  set_instruments();
  EXPECT_NE(shown.find("bad.ins can't load: not a text file"), std::string::npos);
  EXPECT_EQ(lists(), before);
}

}  // namespace
}  // namespace stepstaff::test
