// Records entered through the CTRL dialogs play as they should (a tempo
// changes the rate; program change and controller go out on the track's
// channel; an exclusive goes out whole), and survive a save read back by
// python3-mido and by the program itself.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/editor_fixture.h"
#include "files/song_load.h"
#include "files/song_save.h"
#include "midi/midi_driver.h"
#include "midi/playback.h"
#include "midi/playback_state.h"
#include "platform/machine.h"
#include "support/python_script.h"

namespace stepstaff::test {
namespace {

class ControlRecordsPlay : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    connect_board();
    TCH[0] = 3;
    // Two quarters; the dialogs put a tempo, a program change, a volume and
    // an exclusive on the first.
    quarters(0, 2);
    cursor_at(0, 0);
    run("key ctrl+t\ntype 240\\r\ntype \\r\n"
        "key ctrl+p\ntype 5\\r\ntype \\r\n"
        "key ctrl+v\ntype 90\\r\ntype \\r\n"
        "key ctrl+e\ntype 4310\\r\ntype \\r\n"
        "key ctrl+x\nkey down\nkey enter\ntype me\\r\ntype \\r\n");
  }
  void TearDown() override {
    if (AUTOPLAYF != 0) end_play();
    AUTOPLAYF = 0;
    platform::machine().timer().set_handler(nullptr);
    EditorTest::TearDown();
  }
  void run(const std::string& keys) {
    script(keys);
    sim().schedule(sim().now_us() + 600'000'000, [] {});
    while (sim().pending_events() > 1) loop_pass();
  }
  // The bytes sent from us on, as messages (an exclusive whole).
  std::vector<std::vector<uint8_t>> sent(std::vector<uint64_t>* times) const {
    std::vector<std::vector<uint8_t>> out;
    const auto& log = const_cast<ControlRecordsPlay*>(this)->sim().midi_log();
    for (size_t i = 0; i < log.size();) {
      std::vector<uint8_t> m;
      uint64_t at = log[i].us;
      uint8_t s = log[i].byte;
      size_t len = s == 0xF0 ? 0 : (s & 0xF0) == 0xC0 || (s & 0xF0) == 0xD0 ? 2 : 3;
      if (len == 0) {
        while (i < log.size()) {
          m.push_back(log[i].byte);
          if (log[i++].byte == 0xF7) break;
        }
      } else {
        for (size_t k = 0; k < len && i < log.size(); ++k) m.push_back(log[i++].byte);
      }
      out.push_back(m);
      if (times) times->push_back(at);
    }
    return out;
  }
};

TEST_F(ControlRecordsPlay, TheDialogsRecordsAreInTheTrack) {
  const Bytes track = track_bytes(0);
  const Bytes expected = {0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90, 0xFF, 0x06, 0x00, 0x00,  // 240 bpm
                          0xF0, 0x03, 0x43, 0x10, 0xF7, 0xF0, 0x05, 0x00, 0x00,
                          0xFF, 0x02, 0x02, 'm', 'e', 0xFF, 0x05, 0x00, 0x00,
                          0xB0, 0x07, 0x5A, 0x00, 0xC0, 0x05, 0x00, 0x00,
                          60, 100, 16, 24, 60, 100, 16, 24};
  EXPECT_EQ(track, expected);
}

TEST_F(ControlRecordsPlay, TheyPlayOnTheTracksChannelAndTheTempoSetsTheRate) {
  for (int ch = 0; ch < 16; ++ch) Play[ch].pointer = get_topcurd(ch);
  sim().clear_midi_log();
  stepstaff::play(1);
  AUTOPLAYF = 1;
  sim().advance_ms(400);
  std::vector<uint64_t> at;
  auto msgs = sent(&at);
  auto find = [&](const std::vector<uint8_t>& m) {
    for (size_t i = 0; i < msgs.size(); ++i)
      if (msgs[i] == m) return int(i);
    return -1;
  };
  const int excl = find({0xF0, 0x43, 0x10, 0xF7});
  const int prog = find({0xC3, 0x05});
  const int vol = find({0xB3, 0x07, 0x5A});
  const int first = find({0x93, 60, 100});
  ASSERT_GE(excl, 0);
  ASSERT_GE(prog, 0);
  ASSERT_GE(vol, 0);
  ASSERT_GE(first, 0);
  EXPECT_LT(prog, first);
  EXPECT_LT(vol, first);
  // 240 beats a minute: the second quarter a quarter of a second on.
  int second = -1;
  for (size_t i = size_t(first) + 1; i < msgs.size(); ++i)
    if (msgs[i] == std::vector<uint8_t>{0x93, 60, 100}) second = int(i);
  ASSERT_GE(second, 0);
  EXPECT_NEAR(double(at[size_t(second)] - at[size_t(first)]), 250'000.0, 3'000.0);
  EXPECT_EQ(Tempo.load(), 250'000u);
}

TEST_F(ControlRecordsPlay, TheyComeBackFromTheSavedFile) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("stepstaff_control_records_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "ctrl.mid").string();
  std::string err;
  ASSERT_TRUE(save_song(path, true, err)) << err;
  const Bytes entered = track_bytes(0);

  if (have_mido()) {
    const std::string out = run_python(dir, "read.py",
                                       "import mido, sys\n"
                         "for m in mido.MidiFile(sys.argv[1]).tracks[0]:\n"
                         "    if m.type == 'set_tempo': print('tempo', m.tempo)\n"
                         "    elif m.type == 'program_change': print('program', m.channel, m.program)\n"
                         "    elif m.type == 'control_change': print('control', m.channel, m.control, m.value)\n"
                         "    elif m.type == 'sysex': print('sysex', *m.data)\n"
                         "    elif m.type == 'copyright': print('copyright', m.text)\n",
                                       "'" + path + "'");
    EXPECT_EQ(out, "tempo 250000\nsysex 67 16\ncopyright me\ncontrol 3 7 90\nprogram 3 5\n");
  }

  new_song(65536);
  ASSERT_EQ(get_file(path.c_str()), 0);
  // The records entered are in the loaded track, in their order.
  const Bytes loaded = track_bytes(0);
  auto at = std::search(loaded.begin(), loaded.end(), entered.begin() + 10, entered.end());
  EXPECT_NE(at, loaded.end());
  EXPECT_EQ(Tempo.load(), 250'000u);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace stepstaff::test
