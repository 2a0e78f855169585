// Real-time recording on the simulated machine: notes played at exact
// virtual times, judged by the records written into the current track.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "midi/midi_driver.h"
#include "midi/playback.h"
#include "midi/playback_state.h"
#include "midi/realtime_record.h"
#include "midi/recording_state.h"
#include "platform/midi_device.h"
#include "score/step_entry.h"
#include "song/record.h"
#include "song/song_info.h"
#include "song/track.h"
#include "support/sim_fixture.h"

namespace stepstaff::test {
namespace {

// 480,000 us a quarter at 96 ticks: a tick every 5 ms. Recording starts
// 200 ms after the record key; tick n begins at kStartUs + n * kTickUs.
constexpr uint64_t kTickUs = 5000;
constexpr uint64_t kStartUs = 200000;
constexpr uint64_t at_tick(int n, uint64_t into = 2000) { return kStartUs + n * kTickUs + into; }

struct Rec {
  uint8_t note, level;
  unsigned gate;
  long step;
  bool operator==(const Rec&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Rec& r) {
  return o << "{" << int(r.note) << " " << int(r.level) << " gate " << r.gate << " step " << r.step << "}";
}

// A line fed by the test with the arrival time it gives, as a host device
// reports a byte that its thread hands over late.
class LateLine : public platform::MidiDevice {
 public:
  bool open() override { return true; }
  void close() override {}
  bool is_open() const override { return true; }
  void send(uint8_t) override {}
  void feed(std::vector<uint8_t> bytes, uint64_t arrival_us) {
    for (uint8_t b : bytes) deliver(b, arrival_us);
  }
};

class RecordingTest : public SimFixture {
 protected:
  void SetUp() override {
    SimFixture::SetUp();
    reset_song_info();
    reset_midi_driver();
    reset_playback();
    reset_recording();
    reset_pointer_fixers();
    ASSERT_TRUE(init_song_block(262144));
    init_buffer();
    set_port_table(2);
    ASSERT_EQ(set_midi_boad(), 0);
    MIDI_IF = 2;
    SET_MIDI_INT();
    Division = 96;
    Tempo = 480000;
    Metro = -2;
    Throu = -2;
    No_room_report = count_no_room;
    No_rooms = 0;
  }
  void TearDown() override {
    platform::machine().timer().set_handler(nullptr);
    No_room_report = nullptr;
    Throu = -2;
    SimFixture::TearDown();
  }

  static inline int No_rooms = 0;
  static void count_no_room() { ++No_rooms; }

  void midi(uint64_t at, std::vector<uint8_t> bytes) {
    sim().schedule(at, [this, bytes] { sim().inject_midi(bytes); });
  }
  void on(int tick, uint8_t note, uint8_t level = 0x40) { midi(at_tick(tick), {0x90, note, level}); }
  void off(int tick, uint8_t note) { midi(at_tick(tick), {0x80, note, 0x00}); }
  void stop_at(int tick) { ASSERT_TRUE(sim().schedule_keys(at_tick(tick, 1000), "f9")); }

  static std::vector<Rec> track0() {
    std::vector<Rec> out;
    for (uint8_t* r = get_topcurd(0); *r != kEndOfTrack; r = inc_curd(r))
      out.push_back({r[0], r[1], gt_of(r), st_of(r)});
    return out;
  }
};

TEST_F(RecordingTest, NotesOneAfterAnotherGetTheirHeldTimesAsGatesAndTheTimeToTheNextAsSteps) {
  on(10, 60), off(30, 60);
  on(40, 62, 0x50), off(55, 62);
  on(70, 64, 0x30), off(80, 64);
  stop_at(100);
  midi_realtime();
  // The last note is kept too, its step reaching to the stop.
  EXPECT_EQ(track0(), (std::vector<Rec>{{60, 0x40, 20, 30}, {62, 0x50, 15, 30}, {64, 0x30, 10, 30}}));
  EXPECT_EQ(REALTIMEF, -2);
  EXPECT_EQ(Tonty, 90u);
  EXPECT_EQ(Curd, end_of_track(0));
}

TEST_F(RecordingTest, TheLastNoteHeldAtTheStopSoundsUpToTheStop) {
  on(10, 60), off(20, 60);
  on(30, 67);
  stop_at(50);
  midi_realtime();
  EXPECT_EQ(track0(), (std::vector<Rec>{{60, 0x40, 10, 20}, {67, 0x40, 20, 20}}));
}

TEST_F(RecordingTest, ALegatoNoteKeepsSoundingPastItsStep) {
  on(10, 60), on(20, 62), off(30, 60), off(35, 62), on(40, 64), off(41, 64);
  stop_at(60);
  midi_realtime();
  EXPECT_EQ(track0(), (std::vector<Rec>{{60, 0x40, 20, 10}, {62, 0x40, 15, 20}, {64, 0x40, 1, 20}}));
}

TEST_F(RecordingTest, AChordComesOutAsNotesWithSmallSteps) {
  on(10, 60), on(11, 64), on(11, 67), off(30, 60), off(30, 64), off(31, 67);
  stop_at(40);
  midi_realtime();
  EXPECT_EQ(track0(), (std::vector<Rec>{{60, 0x40, 20, 1}, {64, 0x40, 19, 0}, {67, 0x40, 20, 29}}));
}

TEST_F(RecordingTest, ARepeatedPitchEndsEachGateWithItsOwnRelease) {
  on(10, 60), off(15, 60), on(20, 60), off(28, 60);
  stop_at(40);
  midi_realtime();
  EXPECT_EQ(track0(), (std::vector<Rec>{{60, 0x40, 5, 10}, {60, 0x40, 8, 20}}));
}

TEST_F(RecordingTest, NoteNumberZeroShowsErrAndEndsTheGate) {
  on(10, 60), midi(at_tick(14), {0x90, 0x00, 0x40}), on(20, 62), off(25, 62);
  stop_at(30);
  midi_realtime();
  EXPECT_EQ(track0(), (std::vector<Rec>{{60, 0x40, 4, 10}, {62, 0x40, 5, 10}}));
  EXPECT_EQ(row(11).substr(0, 3), "ERR");
}

TEST_F(RecordingTest, AnEventHandedOverLateIsRecordedAtTheTickItArrivedIn) {
  LateLine line;
  line.set_receiver([](uint8_t b) { MIDI_RX_INT(b); });
  line.set_masked(false);
  // The note-on reaches the program 12 ms (two ticks and more) after it was
  // played, as from a host MIDI thread behind by a period.
  sim().schedule(at_tick(12, 4000), [&] { line.feed({0x90, 60, 0x40}, at_tick(10)); });
  sim().schedule(at_tick(30), [&] { line.feed({0x80, 60, 0x00}, at_tick(30)); });
  sim().schedule(at_tick(40), [&] { line.feed({0x90, 62, 0x40}, at_tick(40)); });
  sim().schedule(at_tick(45), [&] { line.feed({0x80, 62, 0x00}, at_tick(45)); });
  stop_at(50);
  midi_realtime();
  EXPECT_EQ(track0(), (std::vector<Rec>{{60, 0x40, 20, 30}, {62, 0x40, 5, 10}}));
}

TEST_F(RecordingTest, TheMetronomeAccentsEveryFourthClickAtBeat24StartingWithTheFirst) {
  Metro = 1;
  Beat = 24;
  stop_at(96 * 5);
  sim().clear_midi_log();
  midi_realtime();
  std::vector<std::pair<uint64_t, uint8_t>> clicks;  // time, level of each click
  const auto& log = sim().midi_log();
  for (size_t i = 0; i + 2 < log.size(); ++i)
    if (log[i].byte == 0x90 && log[i + 1].byte == 0x44 && log[i + 2].byte != 0)
      clicks.push_back({log[i].us, log[i + 2].byte});
  ASSERT_EQ(clicks.size(), 5u);
  const uint8_t levels[] = {0x40, 0x20, 0x20, 0x20, 0x40};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(clicks[i].second, levels[i]) << i;
    // One tick after each quarter.
    EXPECT_EQ(clicks[i].first, kStartUs + (96 * i + 1) * kTickUs) << i;
  }
}

TEST_F(RecordingTest, TheClickSoundsOnTheCurrentTracksChannel) {
  Metro = 1;
  Ch = 2;
  TCH[2] = 5;
  stop_at(10);
  sim().clear_midi_log();
  midi_realtime();
  const auto& log = sim().midi_log();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0].byte, 0x95);
  EXPECT_EQ(log[1].byte, 0x44);
}

TEST_F(RecordingTest, ClockOutSendsStartTimingClocksAndStop) {
  SYNC = 1;
  stop_at(20);
  sim().clear_midi_log();
  midi_realtime();
  std::vector<uint8_t> bytes;
  for (const auto& b : sim().midi_log())
    if (b.byte >= 0xF8) bytes.push_back(b.byte);
  // Division 96: a clock every 4 ticks, on ticks 4, 8, ..., 20.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0xFA, 0xF8, 0xF8, 0xF8, 0xF8, 0xF8, 0xFC}));
}

TEST_F(RecordingTest, ThruEchoesWholeMessagesOnTheCurrentTracksChannel) {
  Throu = 1;
  Ch = 1;
  TCH[1] = 3;
  on(10, 60, 0x55), off(20, 60);
  stop_at(30);
  sim().clear_midi_log();
  midi_realtime();
  std::vector<uint8_t> bytes;
  for (const auto& b : sim().midi_log()) bytes.push_back(b.byte);
  const std::vector<uint8_t> on_msg{0x93, 60, 0x55}, off_msg{0x93, 60, 0x00};
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), on_msg.begin(), on_msg.end()), bytes.end());
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), off_msg.begin(), off_msg.end()), bytes.end());
  EXPECT_EQ(bytes.front(), 0x93);  // never a data byte without its status
}

TEST_F(RecordingTest, TempoKeysChangeTheTempoWhileRecording) {
  ASSERT_TRUE(sim().schedule_keys(at_tick(5), "shift+f6"));
  stop_at(30);
  midi_realtime();
  EXPECT_EQ(Tempo.load(), 475200u);
}

TEST_F(RecordingTest, RecordingIsRefusedWhilePlaybackRuns) {
  AUTOPLAYF = 1;
  on(1, 60);
  const uint64_t before = sim().now_us();
  midi_realtime();
  AUTOPLAYF = 0;
  EXPECT_EQ(sim().now_us(), before);
  EXPECT_EQ(REALTIMEF, -2);
  EXPECT_TRUE(track0().empty());
}

TEST_F(RecordingTest, AnOverrunRingSaysHowManyNotesWereLostAndRecordsNoGarbage) {
  // A note held while a flood of releases comes: the loop cannot pass the
  // held note, so the ring fills up behind it.
  on(10, 60);
  constexpr int kBatches = 4, kPerBatch = 10000;
  for (int b = 0; b < kBatches; ++b) {
    std::vector<uint8_t> bytes{0x80};
    for (int i = 0; i < kPerBatch; ++i) bytes.push_back(62), bytes.push_back(0);
    midi(at_tick(20 + b), bytes);
  }
  stop_at(40);
  midi_realtime();
  const unsigned lost = kBatches * kPerBatch - (kRingEntries - 2);
  EXPECT_EQ(Ring_lost.load(), lost);
  EXPECT_NE(row(2).find("notes lost: " + std::to_string(lost)), std::string::npos) << row(2);
  EXPECT_EQ(track0(), (std::vector<Rec>{{60, 0x40, 30, 30}}));
}

TEST_F(RecordingTest, ASongBlockThatFillsUpStopsRecordingWithTheNotesSoFarKept) {
  // Room for three four-byte note records besides what editing keeps free.
  ASSERT_TRUE(init_song_block(17 + kSetUpRecordBytes + 3 * 4 + 2));
  init_buffer();
  for (int i = 0; i < 6; ++i) on(10 + 10 * i, uint8_t(60 + i)), off(15 + 10 * i, uint8_t(60 + i));
  stop_at(200);  // not reached: the block fills first
  midi_realtime();
  EXPECT_EQ(No_rooms, 1);
  EXPECT_EQ(REALTIMEF, -2);
  EXPECT_LT(sim().now_us(), at_tick(200));
  EXPECT_EQ(track0(), (std::vector<Rec>{{60, 0x40, 5, 10}, {61, 0x40, 5, 10}, {62, 0x40, 5, 10}}));
  for (int ch = 1; ch < 16; ++ch) EXPECT_EQ(*get_topcurd(ch), kEndOfTrack) << ch;
  EXPECT_EQ(*song_end(), kEndOfSong);
}

}  // namespace
}  // namespace stepstaff::test
