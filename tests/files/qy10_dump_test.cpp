// The QY10 bulk dump: the event stream built from the song, and what goes
// out of the MIDI port, read back by a decoder of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editor/editor_fixture.h"
#include "files/qy10_decoder.h"
#include "files/qy10_dump.h"
#include "files/qy10_stream.h"
#include "files/song_save.h"
#include "files/temp_dir.h"
#include "midi/midi_driver.h"
#include "platform/keyboard.h"

namespace stepstaff::test {
namespace {


class Qy10 : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    File_name[0] = 0;
    EditorTest::TearDown();
  }
  static Bytes stream() { return make_qy10_stream().bytes; }
  void open_board() {
    connect_board();
  }
  // Runs GRPH+W's command; the message it ends with is answered after
  // answer_ms, and esc_ms (when not 0) presses ESC during the transfer.
  DecodedDump dump(int esc_ms = 0, int answer_ms = 600000) {
    sim().clear_midi_log();
    if (esc_ms) script("wait " + std::to_string(esc_ms) + "\nkey esc\n");
    uint64_t now = sim().now_us();
    sim().schedule(now + uint64_t(answer_ms) * 1000 - 1000, [this] { notice_ = row(5) + "|" + row(6); });
    sim().schedule_keys(now + uint64_t(answer_ms) * 1000, "enter");
    make_qy10siquence_data();
    std::vector<TimedByte> got;
    for (const auto& m : sim().midi_log()) got.push_back({m.us, m.byte});
    return decode_dump(got);
  }
  static Bytes decoded_stream(const DecodedDump& d) {
    Bytes s;
    for (const auto& b : d.blocks) EXPECT_TRUE(block_stream(b, s));
    return s;
  }
  TempDir dir_;
  std::filesystem::path old_;
  std::string notice_;  // the closing message's two rows
};

TEST_F(Qy10, ALongNoteAtDivision48) {
  Division = 48;
  append(0, {0x3C, 0x64, 40, 48});
  EXPECT_EQ(stream(), (Bytes{0xF0, 0x00, 0xD0, 0x14, 0x3C, 0x64, 0x98, 0xF2, 0xFD}));
}

TEST_F(Qy10, EventsOfEveryRecordKind) {
  struct Case {
    const char* what;
    Bytes records;
    Bytes events;
  };
  const Case cases[] = {
      {"a chord of three", {60, 100, 12, 0, 64, 90, 12, 0, 67, 80, 12, 48},
       {0xCC, 60, 100, 0xCC, 64, 90, 0xCC, 67, 80, 0xA0, 0x30}},
      {"a rest", {0x80, 0, 0, 24}, {0xC0, 0x40, 0x00, 0x98}},
      {"a control with a step", {0xB0, 7, 100, 12}, {0xF8, 0x8C}},
      {"a control on a note", {0xB0, 7, 100, 0, 60, 100, 12, 12}, {0xCC, 60, 100, 0x8C}},
      {"a program change", {0xC0, 5, 0, 0, 0xC0, 6, 0, 6}, {0xFC, 5, 0xFC, 6, 0xF8, 0x86}},
      {"a pitch bend", {0xE0, 0x11, 0x40, 3}, {0xFE, 0x40, 0xF8, 0x83}},
      {"a wait of 4095 in one", {0x80, 0, 0, 0x9F, 0x7F}, {0xC0, 0x40, 0, 0xBF, 0x7F}},
      {"a wait of 5000 in two", {0x80, 0, 0, 0xA7, 0x08}, {0xC0, 0x40, 0, 0xBF, 0x7F, 0xA7, 0x09}},
      {"a wait of 8190 without a wait of 0", {0x80, 0, 0, 0xBF, 0x7E}, {0xC0, 0x40, 0, 0xBF, 0x7F, 0xBF, 0x7F}},
      {"a note longer than 2047", {60, 100, 0x97, 0x38, 24}, {0xDF, 0x7F, 60, 100, 0x98}},
  };
  for (const Case& c : cases) {
    new_song(65536);
    append(0, c.records);
    Bytes want = {0xF0, 0x00};
    want.insert(want.end(), c.events.begin(), c.events.end());
    want.insert(want.end(), {0xF2, 0xFD});
    EXPECT_EQ(stream(), want) << c.what;
  }
}

TEST_F(Qy10, RemaindersOfWaitsAreCarried) {
  Division = 48;
  append(0, {0x80, 0, 0, 1, 0x80, 0, 0, 1, 0x80, 0, 0, 1});
  // Half a step each: 0, then 1 with the carried half, then 0 again.
  EXPECT_EQ(stream(), (Bytes{0xF0, 0, 0xC0, 0x40, 0, 0x80, 0xC0, 0x40, 0, 0x81, 0xC0, 0x40, 0, 0x80, 0xF2, 0xFD}));
}

TEST_F(Qy10, MutedAndEmptyTracksAreSkipped) {
  append(1, {60, 100, 12, 12});
  append(2, {62, 100, 12, 12});
  append(5, {64, 100, 12, 12});
  TCH[1] = 255;
  Qy10Stream s = make_qy10_stream();
  EXPECT_EQ(s.sent, (std::vector<int>{2, 5}));
  EXPECT_EQ(s.bytes, (Bytes{0xF0, 0, 0xCC, 62, 100, 0x8C, 0xF2, 0xF0, 1, 0xCC, 64, 100, 0x8C, 0xF2, 0xFD}));
}

TEST_F(Qy10, AtMostFourTracks) {
  for (int t = 0; t < 6; ++t) append(t, {60, 100, 12, 12});
  EXPECT_EQ(make_qy10_stream().sent, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(Qy10, TracksThatDoNotFitTheStreamAreNotSentAndNamed) {
  new_song(kDefaultSongBlock);
  Bytes notes;
  for (int i = 0; i < 7600; ++i) notes.insert(notes.end(), {60, 100, 12, 12});
  for (int t = 0; t < 4; ++t) append(t, notes);
  Qy10Stream s = make_qy10_stream();
  EXPECT_LE(s.bytes.size(), kQy10StreamBytes);
  EXPECT_EQ(s.sent, (std::vector<int>{0}));
  EXPECT_EQ(s.cut, (std::vector<int>{0}));
  EXPECT_EQ(s.left_out, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(s.bytes.back(), 0xFD);
  EXPECT_EQ(s.bytes[s.bytes.size() - 2], 0xF2);
  EXPECT_LE(s.bytes.size(), kQy10TrackBytes + 8);
  open_board();
  dump(0, 600000);
  EXPECT_NE(notice_.find("tracks 2, 3, 4 not sent: no room; track 1 cut at 30000 bytes"), std::string::npos)
      << notice_;
}

TEST_F(Qy10, TwoTracksOf20000BytesBothGo) {
  new_song(kDefaultSongBlock);
  Bytes notes;
  for (int i = 0; i < 5000; ++i) notes.insert(notes.end(), {60, 100, 12, 12});
  for (int t = 0; t < 3; ++t) append(t, notes);
  Qy10Stream s = make_qy10_stream();
  EXPECT_EQ(s.sent, (std::vector<int>{0, 1}));
  EXPECT_EQ(s.left_out, (std::vector<int>{2}));
  EXPECT_TRUE(s.cut.empty());
}

TEST_F(Qy10, TheTransferInBlocksWithPausesChecksumsAndTheSetUp) {
  open_board();
  Tempo = 500000;
  Pgm_no[0] = 5;
  for (int t = 0; t < 2; ++t)
    for (int i = 0; i < 200; ++i) append(t, {uint8_t(60 + t), 100, 12, 12});
  const Bytes built = stream();
  DecodedDump d = dump();
  ASSERT_EQ(d.error, "");
  ASSERT_GE(d.blocks.size(), 4u);
  uint64_t last = 0;
  for (size_t k = 0; k < d.blocks.size(); ++k) {
    const auto& b = d.blocks[k];
    EXPECT_EQ(b.data.size(), 522u) << "block " << k;
    EXPECT_TRUE(sums_to_128(b.data, b.checksum)) << "block " << k;
    EXPECT_EQ(std::string(b.data.begin(), b.data.begin() + 10), "LM  0018HQ") << "block " << k;
    EXPECT_GE(b.count_us - last, 1000000u) << "block " << k;
    last = b.count_us;
  }
  // The second track starts a block of its own.
  Bytes s = decoded_stream(d);
  auto tracks = stream_tracks(s);
  ASSERT_EQ(tracks.size(), 2u);
  size_t second = tracks[0].size();
  while (second < s.size() && s[second] == 0xF8) ++second;
  EXPECT_EQ(second % 256, 0u);
  EXPECT_EQ(s[second], 0xF0);
  Bytes joined = tracks[0];
  joined.insert(joined.end(), tracks[1].begin(), tracks[1].end());
  joined.push_back(0xFD);
  EXPECT_EQ(joined, built);
  // The set-up message.
  EXPECT_GE(d.setup_start_us - d.sequence_end_us, 1000000u);
  EXPECT_GE(d.setup_data_us - d.setup_start_us, 400000u);
  ASSERT_EQ(d.setup.size(), 342u);
  EXPECT_TRUE(sums_to_128(d.setup, d.setup_checksum));
  std::string text(d.setup.begin(), d.setup.begin() + 28);
  EXPECT_EQ(text, "LM  0018SQ78" "0500000000000000");
  EXPECT_EQ(d.bytes_used, sim().midi_log().size());
}

TEST_F(Qy10, TempoFasterThan255IsSentAs255) {
  open_board();
  struct Case {
    uint32_t tempo;
    const char* chars;
  };
  for (Case c : {Case{500000, "78"}, Case{234375, "FF"}, Case{200000, "FF"}, Case{1000000, "3C"}}) {
    Tempo = c.tempo;
    DecodedDump d = dump();
    ASSERT_EQ(d.error, "");
    EXPECT_EQ(std::string(d.setup.begin() + 10, d.setup.begin() + 12), c.chars) << c.tempo;
  }
}

TEST_F(Qy10, EscEndsTheDataWithAClosedMessageAndTheSetUpStillGoes) {
  open_board();
  for (int i = 0; i < 600; ++i) append(0, {60, 100, 12, 12});
  DecodedDump d = dump(2500);
  ASSERT_EQ(d.error, "");
  EXPECT_GE(d.blocks.size(), 2u);
  EXPECT_LT(d.blocks.size(), 10u);
  for (const auto& b : d.blocks) {
    EXPECT_EQ(b.data.size(), 522u);
    EXPECT_TRUE(sums_to_128(b.data, b.checksum));
  }
  EXPECT_EQ(d.setup.size(), 342u);
  EXPECT_EQ(d.bytes_used, sim().midi_log().size());
  EXPECT_NE(notice_.find("stopped by ESC"), std::string::npos) << notice_;
}

TEST_F(Qy10, TheBytesSentAreSavedBesideTheSong) {
  open_board();
  std::snprintf(File_name, kFileNameSize, "%s", "tune.mid");
  append(0, {60, 100, 12, 12});
  dump(0, 30000);
  Bytes sent;
  for (const auto& m : sim().midi_log()) sent.push_back(m.byte);
  EXPECT_EQ(TempDir::read("tune.syx"), sent);
  EXPECT_NE(notice_.find("QY10 data saved as tune.syx"), std::string::npos) << notice_;
  EXPECT_EQ(row(5).find("QY10"), std::string::npos) << "closed once answered";
}

TEST_F(Qy10, FileNamesBesideTheSong) {
  struct Case {
    const char* song;
    const char* syx;
  };
  for (Case c : {Case{"", "qy10.syx"}, Case{"tune.mid", "tune.syx"}, Case{"dir.v2/tune", "dir.v2/tune.syx"},
                 Case{"a/b.song.std", "a/b.song.syx"}, Case{".hidden", ".hidden.syx"}}) {
    std::snprintf(File_name, kFileNameSize, "%s", c.song);
    EXPECT_EQ(qy10_file_name(), c.syx) << c.song;
  }
}

TEST_F(Qy10, WithoutAnInterfaceNothingIsSentButTheFileIsWritten) {
  append(0, {60, 100, 12, 12});
  dump(0, 1000);
  EXPECT_TRUE(sim().midi_log().empty());
  Bytes file = TempDir::read("qy10.syx");
  std::vector<TimedByte> timed;
  for (uint8_t b : file) timed.push_back({0, b});
  EXPECT_EQ(decode_dump(timed).error, "");
  EXPECT_NE(notice_.find("no MIDI interface: nothing sent"), std::string::npos) << notice_;
}

TEST_F(Qy10, MidiInputIsMaskedDuringTheTransfer) {
  open_board();
  append(0, {60, 100, 12, 12});
  sim().schedule(sim().now_us() + 500000, [this] { sim().inject_midi({0x90, 0x40, 0x50}); });
  dump(0, 5000);
  EXPECT_FALSE(midi_waiting());
  sim().inject_midi({0x90, 0x41, 0x50});
  EXPECT_TRUE(midi_waiting());
}

}  // namespace
}  // namespace stepstaff::test
