// GRPH+W and GRPH+minus in the whole program on the simulated machine: the
// bulk dump as the MIDI port carries it, the .syx file beside the song, and
// the drum part window showing the names of the folder's instrument file.
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run_program.h"
#include "files/qy10_decoder.h"

namespace stepstaff::test {
namespace {

using QyAndDrums = ProgramRun;

// The start-up selector lists new_file first, then the folder's one song.
const char* kPickTheFile = "wait 2000\nkey down\nkey down\nkey enter\nwait 1000\n";
const char* kEmptySong = "wait 2000\nkey esc\nwait 500\nkey n\n";

// A one-track song file of n quarter notes rising from note 48, 24 ticks a
// quarter.
std::string smf_of_notes(int n) {
  std::string ev;
  for (int i = 0; i < n; ++i) {
    char note = char(48 + i % 24);
    ev += std::string("\x00\x90", 2) + note + '\x64';
    ev += std::string("\x18\x80", 2) + note + '\x00';
  }
  ev += std::string("\x00\xFF\x2F\x00", 4);
  std::string len = {char(ev.size() >> 24), char(ev.size() >> 16), char(ev.size() >> 8), char(ev.size())};
  return std::string("MThd\0\0\0\6\0\1\0\1\0\x18", 14) + "MTrk" + len + ev;
}

std::vector<TimedByte> midiout(const std::string& text) {
  std::vector<TimedByte> out;
  std::istringstream in(text);
  unsigned long long us;
  std::string hex;
  while (in >> us >> hex) out.push_back({us, uint8_t(std::stoul(hex, nullptr, 16))});
  return out;
}

TEST_F(QyAndDrums, GrphWSendsTheDumpAndSavesTheSameBytesBesideTheSong) {
  write_file("tune.mid", smf_of_notes(100));
  ASSERT_EQ(run(std::string(kPickTheFile) + "key grph+w\nwait 10000\ntext t.txt\nkey enter\nwait 300\nmidiout m.txt\n"), 0);
  std::vector<TimedByte> got = midiout(read_file("m.txt"));
  size_t start = 0;
  while (start < got.size() && got[start].byte != 0xF0) ++start;
  got.erase(got.begin(), got.begin() + long(start));
  auto d = decode_dump(got);
  ASSERT_EQ(d.error, "");
  ASSERT_EQ(d.blocks.size(), 2u);  // 504 bytes of stream: 256 a block
  std::vector<uint8_t> stream;
  for (const auto& b : d.blocks) {
    EXPECT_EQ(b.data.size(), 522u);
    EXPECT_TRUE(sums_to_128(b.data, b.checksum));
    ASSERT_TRUE(block_stream(b, stream));
  }
  auto tracks = stream_tracks(stream);
  ASSERT_EQ(tracks.size(), 1u);
  // Each quarter note: length 24 (two bytes), note, velocity, a wait of 24.
  ASSERT_EQ(tracks[0].size(), 2u + 100 * 5 + 1);
  for (int i = 0; i < 100; ++i) {
    const uint8_t* e = &tracks[0][2 + 5 * i];
    EXPECT_EQ(std::vector<uint8_t>(e, e + 5), (std::vector<uint8_t>{0xD0, 24, uint8_t(48 + i % 24), 100, 0x98}))
        << i;
  }
  std::string sent;
  for (size_t i = 0; i < d.bytes_used; ++i) sent += char(got[i].byte);
  EXPECT_EQ(read_file("tune.syx"), sent);
  EXPECT_NE(read_file("t.txt").find("QY10 data saved as tune.syx"), std::string::npos);
}

TEST_F(QyAndDrums, EscEndsTheDataEarlyAndTheSetUpStillGoes) {
  write_file("tune.mid", smf_of_notes(600));
  ASSERT_EQ(run(std::string(kPickTheFile) + "key grph+w\nwait 2500\nkey esc\nwait 5000\ntext t.txt\nkey enter\nwait 300\nmidiout m.txt\n"), 0);
  std::vector<TimedByte> got = midiout(read_file("m.txt"));
  size_t start = 0;
  while (start < got.size() && got[start].byte != 0xF0) ++start;
  got.erase(got.begin(), got.begin() + long(start));
  auto d = decode_dump(got);
  ASSERT_EQ(d.error, "");
  EXPECT_LT(d.blocks.size(), 5u);
  for (const auto& b : d.blocks) EXPECT_TRUE(sums_to_128(b.data, b.checksum));
  EXPECT_EQ(d.setup.size(), 342u);
  EXPECT_NE(read_file("t.txt").find("stopped by ESC"), std::string::npos);
}

TEST_F(QyAndDrums, TheDrumWindowShowsTheNamesOfTheFoldersInstrumentFile) {
  write_file("kit.ins", "Piano\r\nEND\r\nKick\r\nSnare\r\nClosed Hat\r\nOpen Hat\r\nLow Tom\r\nHigh Tom\r\nEND\r\n");
  ASSERT_EQ(run(std::string(kEmptySong) + "key grph+-\nwait 300\ntext t.txt\n"), 0);
  const char* names[] = {"High Tom", "Low Tom", "Open Hat", "Closed Hat", "Snare", "Kick"};
  for (int k = 0; k < 6; ++k) {
    std::string want = names[k];
    want.resize(16, ' ');
    EXPECT_EQ(text_row("t.txt", 17 + k).substr(45, 16), want) << k;
  }
}

TEST_F(QyAndDrums, ARefusedInstrumentFileIsSaidAtStartUpAndTheBuiltInNamesStay) {
  write_file("kit.ins", std::string("\x00\x01\x02\x03", 4));
  ASSERT_EQ(run("wait 1500\ntext start.txt\nwait 1500\nkey esc\nwait 500\nkey n\nkey grph+-\nwait 300\ntext t.txt\n"), 0);
  EXPECT_NE(read_file("start.txt").find("kit.ins can't load: not a text file"), std::string::npos);
  EXPECT_EQ(text_row("t.txt", 22).substr(45, 4), "BD1 ");
}

// The picture of the window beside a page; with STEPSTAFF_WRITE_DOCS=1 in
// the environment it also goes into docs/ of the source tree.
TEST_F(QyAndDrums, AShotOfTheDrumWindowBesideAPage) {
  write_file("tune.mid", smf_of_notes(12));
  ASSERT_EQ(run(std::string(kPickTheFile) + "key grph+-\nwait 300\nshot drum.png\n"), 0);
  ASSERT_TRUE(exists("drum.png"));
  const char* docs = std::getenv("STEPSTAFF_WRITE_DOCS");
  if (docs && std::string(docs) == "1")
    std::filesystem::copy_file(dir_ / "drum.png", std::filesystem::path(STEPSTAFF_SOURCE_DIR) / "docs" / "drum-window.png",
                               std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace stepstaff::test
