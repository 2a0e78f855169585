// Playback on the simulated machine, judged by the MIDI output log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "files/song_load.h"
#include "midi/midi_driver.h"
#include "midi/playback.h"
#include "midi/playback_state.h"
#include "song/record.h"
#include "song/song_info.h"
#include "song/track.h"
#include "support/sim_fixture.h"

namespace stepstaff::test {
namespace {

struct Msg {
  uint64_t us;
  std::vector<uint8_t> bytes;
};

int message_length(uint8_t status) {
  if (status >= 0xF8) return 1;
  switch (status & 0xF0) {
    case 0xC0:
    case 0xD0: return 2;
    case 0xF0: return 0;  // up to F7
    default: return 3;
  }
}

class PlaybackTest : public SimFixture {
 protected:
  void SetUp() override {
    SimFixture::SetUp();
    reset_song_info();
    reset_midi_driver();
    reset_playback();
    reset_pointer_fixers();
    ASSERT_TRUE(init_song_block(262144));
    init_buffer();
    set_port_table(2);
    ASSERT_EQ(set_midi_boad(), 0);
    MIDI_IF = 2;
    SET_MIDI_INT();
    // 480,000 us a quarter at 96 ticks: one timer period a tick, 5 ms each.
    Division = 96;
    Tempo = 480000;
    Ch = 0;
    Curd = get_topcurd(0);
    Tonty = 0;
  }
  void TearDown() override {
    if (AUTOPLAYF != 0) end_play();
    AUTOPLAYF = 0;
    platform::machine().timer().set_handler(nullptr);
    SimFixture::TearDown();
  }

  static void note(int t, uint8_t n, uint8_t v, uint16_t gt, int32_t st) {
    ONP o;
    o.note = n, o.level = v, o.gt = gt, o.st = st;
    ASSERT_TRUE(write_curd(get_topcurd(t + 1) - 1, o));
  }
  static void bytes(int t, std::vector<uint8_t> b) {
    ASSERT_TRUE(insert_bytes(get_topcurd(t + 1) - 1, b.data(), static_cast<long>(b.size())));
  }
  static void tempo_record(int t, uint32_t us, uint8_t step) {
    bytes(t, {0xFF, 0x51, 0x03, uint8_t(us >> 16), uint8_t(us >> 8), uint8_t(us), 0xFF, 0x06, 0x00, step});
  }

  // Starts playback from the top of every track with the log cleared.
  uint64_t start() {
    for (int ch = 0; ch < 16; ++ch) Play[ch].pointer = get_topcurd(ch);
    sim().clear_midi_log();
    uint64_t t0 = sim().now_us();
    play(1);
    AUTOPLAYF = 1;
    return t0;
  }

  std::vector<Msg> messages() const {
    std::vector<Msg> out;
    const auto& log = const_cast<PlaybackTest*>(this)->sim().midi_log();
    for (size_t i = 0; i < log.size();) {
      Msg m{log[i].us, {}};
      int len = message_length(log[i].byte);
      if (len == 0) {
        while (i < log.size()) {
          m.bytes.push_back(log[i].byte);
          if (log[i++].byte == 0xF7) break;
        }
      } else {
        for (int k = 0; k < len && i < log.size(); ++k) m.bytes.push_back(log[i++].byte);
      }
      out.push_back(m);
    }
    return out;
  }
  // Times of the note-ons (or with level 0, note-offs) of a note on channel c.
  std::vector<uint64_t> times(uint8_t n, bool on, int c = 0) const {
    std::vector<uint64_t> t;
    for (const auto& m : messages())
      if (m.bytes.size() == 3 && m.bytes[0] == 0x90 + c && m.bytes[1] == n && (m.bytes[2] != 0) == on)
        t.push_back(m.us);
    return t;
  }
};

TEST_F(PlaybackTest, NotesOfOneTimePositionStartInTheSameTick) {
  note(0, 60, 100, 10, 0);
  note(0, 64, 100, 10, 24);
  note(0, 67, 100, 10, 24);
  uint64_t t0 = start();
  sim().advance_ms(300);
  EXPECT_EQ(times(60, true), std::vector<uint64_t>{t0});
  EXPECT_EQ(times(64, true), std::vector<uint64_t>{t0});
  EXPECT_EQ(times(67, true), std::vector<uint64_t>{t0 + 24 * 5000});
  EXPECT_EQ(times(60, false), std::vector<uint64_t>{t0 + 10 * 5000});
}

TEST_F(PlaybackTest, RepeatedPitchStillSoundingIsNotStruckAgainAndTakesTheNewGate) {
  note(0, 60, 100, 40, 24);  // still sounding when the next 60 comes
  note(0, 60, 90, 10, 24);
  uint64_t t0 = start();
  sim().advance_ms(400);
  EXPECT_EQ(times(60, true), std::vector<uint64_t>{t0});
  EXPECT_EQ(times(60, false), std::vector<uint64_t>{t0 + (24 + 10) * 5000});
}

TEST_F(PlaybackTest, GateZeroIsTurnedOffOnlyWhenPlaybackStops) {
  note(0, 60, 100, 0, 24);
  start();
  sim().advance_ms(2000);  // well past the end of the track
  EXPECT_TRUE(times(60, false).empty());
  end_play();
  AUTOPLAYF = 0;
  EXPECT_EQ(times(60, false).size(), 1u);
}

TEST_F(PlaybackTest, RepeatEndWithCountTwoPlaysTheSectionThreeTimesAndContinuesAfterStop) {
  bytes(0, {0xF5, 0x01, 0x00, 0x00});
  note(0, 60, 100, 2, 4);
  bytes(0, {0xF4, 0x02, 0x02, 0x00});
  note(0, 62, 100, 2, 4);
  uint64_t t0 = start();
  sim().advance_ms(100);
  EXPECT_EQ(times(60, true), (std::vector<uint64_t>{t0, t0 + 20000, t0 + 40000}));
  EXPECT_EQ(times(62, true), std::vector<uint64_t>{t0 + 60000});

  // Stop inside the second pass; continuing plays the third and goes on.
  end_play();
  init_buffer();
  bytes(0, {0xF5, 0x01, 0x00, 0x00});
  note(0, 60, 100, 2, 4);
  bytes(0, {0xF4, 0x02, 0x02, 0x00});
  note(0, 62, 100, 2, 4);
  t0 = start();
  sim().advance_us(30000);  // the second pass has begun
  end_play();
  sim().clear_midi_log();
  uint64_t t1 = sim().now_us();
  play(3);
  sim().advance_ms(100);
  ASSERT_EQ(times(60, true).size(), 1u);  // the third pass only
  ASSERT_EQ(times(62, true).size(), 1u);
  EXPECT_GT(times(62, true)[0], times(60, true)[0]);
  EXPECT_GT(times(60, true)[0], t1);
}

TEST_F(PlaybackTest, TempoRecordChangesTheRateFromTheNextPeriod) {
  note(0, 60, 100, 1, 4);
  tempo_record(0, 240000, 0);  // 2.5 ms a tick from here
  note(0, 62, 100, 1, 4);
  note(0, 64, 100, 1, 4);
  uint64_t t0 = start();
  sim().advance_ms(200);
  EXPECT_EQ(times(62, true), std::vector<uint64_t>{t0 + 20000});
  // The period running when the record plays ends at the old rate.
  EXPECT_EQ(times(64, true), std::vector<uint64_t>{t0 + 25000 + 3 * 2500});
  EXPECT_EQ(Tempo.load(), 240000u);
}

TEST_F(PlaybackTest, CurrentTrackFromTheCursorAtItsEndPlaysNothing) {
  note(0, 60, 100, 10, 24);
  Curd = get_topcurd(1) - 1;  // the end of track 0
  sim().clear_midi_log();
  auto_play(2);
  sim().advance_ms(500);
  EXPECT_TRUE(times(60, true).empty());
  EXPECT_EQ(play_position(0), nullptr);
}

TEST_F(PlaybackTest, MutedTrackSendsNoChannelBytesButItsExclusiveAndTempoAct) {
  TCH[1] = 255;
  note(1, 60, 100, 10, 0);
  bytes(1, {0xB0, 0x07, 0x64, 0x00});
  bytes(1, {0xC0, 0x05, 0x00, 0x00});
  bytes(1, {0xF0, 0x04, 0x43, 0x10, 0x4C, 0xF7, 0xF0, 0x06, 0x00, 0x00});
  tempo_record(1, 300000, 24);
  start();
  sim().advance_ms(300);
  for (const auto& m : messages()) {
    uint8_t s = m.bytes[0];
    EXPECT_FALSE(s >= 0x80 && s < 0xF0 && (s & 0x0F) == 1) << "channel byte " << int(s);
  }
  bool exclusive = false;
  for (const auto& m : messages())
    exclusive |= m.bytes == std::vector<uint8_t>{0xF0, 0x43, 0x10, 0x4C, 0xF7};
  EXPECT_TRUE(exclusive);
  EXPECT_EQ(Tempo.load(), 300000u);
}

TEST_F(PlaybackTest, TempoKeysChangeTheTempoByOnePercent) {
  Tempo = 700000;
  tempo(0);
  EXPECT_EQ(Tempo.load(), 693000u);
  Tempo = 700000;
  tempo(1);
  EXPECT_EQ(Tempo.load(), 707000u);
}

TEST_F(PlaybackTest, SlowTempoUsesTheFullTimerCount) {
  Division = 24;
  Tempo = 60000000;  // one beat a minute: 2.5 s a tick
  note(0, 60, 100, 1, 1);
  note(0, 62, 100, 1, 1);
  EXPECT_GT(timer_count(Tempo, 24, 4), 65535u);
  uint64_t t0 = start();
  sim().advance_ms(3000);
  EXPECT_EQ(times(62, true), std::vector<uint64_t>{t0 + 2500000});
}

TEST_F(PlaybackTest, SixteenTracksPlayOnTheirScheduleToTheMicrosecond) {
  struct Expect {
    int ch;
    uint8_t n;
    uint64_t tick_on, tick_off;
  };
  std::vector<Expect> expect;
  for (int t = 0; t < 16; ++t) {
    uint64_t tick = 0;
    for (int i = 0; i < 12; ++i) {
      int32_t st = 6 + (t * 7 + i * 5) % 37;
      uint16_t gt = static_cast<uint16_t>(1 + (t + i * 3) % st);
      uint8_t n = static_cast<uint8_t>(40 + (t + i) % 40);
      note(t, n, 100, gt, st);
      expect.push_back({t, n, tick, tick + gt});
      tick += st;
    }
  }
  uint64_t t0 = start();
  sim().advance_ms(5000);
  for (const auto& e : expect) {
    auto on = times(e.n, true, e.ch);
    auto off = times(e.n, false, e.ch);
    EXPECT_NE(std::find(on.begin(), on.end(), t0 + e.tick_on * 5000), on.end())
        << "track " << e.ch << " note " << int(e.n) << " at tick " << e.tick_on;
    EXPECT_NE(std::find(off.begin(), off.end(), t0 + e.tick_off * 5000), off.end())
        << "track " << e.ch << " note-off " << int(e.n) << " at tick " << e.tick_off;
  }
}

TEST_F(PlaybackTest, EditingWhilePlayingKeepsThePlayPointersOnRecords) {
  for (int i = 0; i < 200; ++i) note(0, static_cast<uint8_t>(48 + i % 24), 100, 2, 3);
  start();
  for (int k = 0; k < 120; ++k) {
    sim().advance_us(1000 + (k % 7) * 700);
    uint8_t* p = play_position(0);
    if (!p) break;
    // Edit at, just before and around the play position, and far from it.
    if (k % 3 == 0) {
      del_step(p);
    } else if (k % 3 == 1) {
      ONP o;
      o.note = 72, o.level = 90, o.gt = 1, o.st = 2;
      write_curd(p, o);
    } else {
      del_step(get_topcurd(0));
    }
    p = play_position(0);
    if (p) {
      // The pointer stays inside track 0 on a record boundary.
      ASSERT_GE(p, get_topcurd(0));
      ASSERT_LT(p, get_topcurd(1));
      bool on_boundary = false;
      for (uint8_t* r = get_topcurd(0);; r = inc_curd(r)) {
        if (r == p) on_boundary = true;
        if (*r == 0xFD || r >= p) break;
      }
      ASSERT_TRUE(on_boundary);
    }
  }
}

TEST_F(PlaybackTest, AnyPlayKeyWhilePlayingStops) {
  note(0, 60, 100, 10, 24);
  auto_play(1);
  ASSERT_EQ(AUTOPLAYF.load(), 1);
  auto_play(2);
  EXPECT_EQ(AUTOPLAYF.load(), 0);
}

TEST_F(PlaybackTest, IncomingClockAdvancesSlavePlaybackByDivisionOver24Ticks) {
  // Division 96: four ticks a clock; a gate of 6 ends at the second clock.
  note(0, 60, 100, 6, 8);
  note(0, 62, 100, 6, 8);
  for (int ch = 0; ch < 16; ++ch) Play[ch].pointer = get_topcurd(ch);
  sim().clear_midi_log();
  play(4);
  AUTOPLAYF = 4;
  EXPECT_EQ(times(60, true).size(), 1u);
  sim().advance_ms(10);
  sim().inject_midi({0xF8});
  EXPECT_TRUE(times(60, false).empty());
  sim().advance_ms(10);
  sim().inject_midi({0xF8});  // 8 ticks: the gate has run out, the next note is due
  EXPECT_EQ(times(60, false).size(), 1u);
  EXPECT_EQ(times(62, true).size(), 1u);
}

// Clocks from a master at 120 beats a minute, one every 500,000 / 24 us
// counted from t0, for clock numbers first to last.
void master_clocks(platform::SimMachine& sim, uint64_t t0, int first, int last) {
  for (int k = first; k <= last; ++k) {
    const uint64_t at = t0 + uint64_t(k) * 500000 / 24;
    if (at > sim.now_us()) sim.advance_us(at - sim.now_us());
    sim.inject_midi({0xF8});
  }
}

// Clock k + 1 of a master arrives at at[k].
void clocks_at(platform::SimMachine& sim, const std::vector<uint64_t>& at) {
  for (uint64_t t : at) {
    if (t > sim.now_us()) sim.advance_us(t - sim.now_us());
    sim.inject_midi({0xF8});
  }
}

// A song of notes with steps that are no multiple of a clock's 20 ticks at
// Division 480 (7, 13, 30 in turn, three pitches), the tick of each note.
struct OffClockSong {
  static constexpr int32_t kSteps[3] = {7, 13, 30};
  static constexpr uint8_t kPitch[3] = {60, 62, 64};
  std::vector<uint32_t> on_tick[3];
};

OffClockSong off_clock_song(uint32_t song_ticks, void (*note)(int, uint8_t, uint8_t, uint16_t, int32_t)) {
  OffClockSong song;
  uint32_t t = 0;
  for (int i = 0; t + 30 < song_ticks; ++i) {
    note(0, OffClockSong::kPitch[i % 3], 100, 3, OffClockSong::kSteps[i % 3]);
    song.on_tick[i % 3].push_back(t);
    t += uint32_t(OffClockSong::kSteps[i % 3]);
  }
  return song;
}

TEST_F(PlaybackTest, SlavePlaybackKeepsEveryStepsRemainderOverALongSong) {
  // 64 bars of 4/4 on a steady clock: every note within a tick of its true
  // time, the last as the first.
  Division = 480;
  const uint32_t song_ticks = 64 * 4 * 480;
  const OffClockSong song = off_clock_song(song_ticks, note);
  for (int ch = 0; ch < 16; ++ch) Play[ch].pointer = get_topcurd(ch);
  sim().clear_midi_log();
  const uint64_t t0 = sim().now_us();
  play(4);
  AUTOPLAYF = 4;
  master_clocks(sim(), t0, 1, int(song_ticks / 20) + 1);
  const double clock_us = 500000.0 / 24, tick_us = 500000.0 / 480;
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(OffClockSong::kSteps[k]);
    const auto played = times(OffClockSong::kPitch[k], true);
    ASSERT_EQ(played.size(), song.on_tick[k].size());
    for (size_t i = 0; i < played.size(); ++i) {
      const uint32_t tick = song.on_tick[k][i];
      const double late = double(played[i]) - (double(t0) + tick * tick_us);
      if (tick <= 40) {
        // Before the second clock there is no period to go by: played at the
        // first clock at or after its time.
        ASSERT_GE(late, -1.0) << i;
        ASSERT_LT(late, clock_us + 1.0) << i;
      } else {
        ASSERT_LT(std::abs(late), tick_us) << "tick " << tick;
      }
    }
  }
}

// A master's clock stream: when clock k (from 1) means to come, and when it
// arrives.
struct ClockCase {
  const char* name;
  int jitter_us;          // each clock off by up to this, either way
  double end_bpm;         // the tempo it changes to
  int change_from, change_to;  // over these clocks (equal: at once)
};

void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }

std::vector<double> intended_clocks(const ClockCase& c, uint64_t t0, int n) {
  std::vector<double> at(size_t(n) + 1);
  at[0] = double(t0);
  for (int k = 1; k <= n; ++k) {
    double bpm = 120;
    if (k > c.change_to) bpm = c.end_bpm;
    else if (k > c.change_from) bpm = 120 + (c.end_bpm - 120) * (k - c.change_from) / (c.change_to - c.change_from);
    at[size_t(k)] = at[size_t(k) - 1] + 60e6 / bpm / 24;
  }
  return at;
}

class SlaveClockTest : public PlaybackTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(SlaveClockTest, SlavePlaybackFollowsTheClockItIsGiven) {
  const ClockCase& c = GetParam();
  Division = 480;
  const uint32_t song_ticks = 32 * 4 * 480;
  // The track ends ten quarters after its last record.
  const int clocks = int(song_ticks / 20) + 10 * 24 + 2;
  const OffClockSong song = off_clock_song(song_ticks, note);
  for (int ch = 0; ch < 16; ++ch) Play[ch].pointer = get_topcurd(ch);
  sim().clear_midi_log();
  const uint64_t t0 = sim().now_us();
  const std::vector<double> meant = intended_clocks(c, t0, clocks);
  std::vector<uint64_t> arrives(size_t(clocks) + 1, t0);
  uint32_t seed = 12345;
  for (int k = 1; k <= clocks; ++k) {
    seed = seed * 1103515245u + 12345u;
    const int off = c.jitter_us ? int((seed >> 8) % uint32_t(2 * c.jitter_us + 1)) - c.jitter_us : 0;
    arrives[size_t(k)] = uint64_t(meant[size_t(k)] + off);
  }
  play(4);
  AUTOPLAYF = 4;
  clocks_at(sim(), std::vector<uint64_t>(arrives.begin() + 1, arrives.end()));
  // Settled: from a second after the start and after the tempo change.
  const int settled_after = std::max(48, c.change_to + 48);
  double worst_settled = 0, off_clock_error = 0;
  int off_clock_notes = 0;
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(OffClockSong::kSteps[k]);
    const auto played = times(OffClockSong::kPitch[k], true);
    ASSERT_EQ(played.size(), song.on_tick[k].size());
    for (size_t i = 0; i < played.size(); ++i) {
      const uint32_t tick = song.on_tick[k][i];
      const size_t clock = tick / 20;  // the clock at or before the note
      const bool on_clock = tick % 20 == 0;
      SCOPED_TRACE(tick);
      // Never before the clock at or before it; never waiting past the next.
      ASSERT_GE(played[i], arrives[clock]);
      if (on_clock) ASSERT_EQ(played[i], arrives[clock]);
      else ASSERT_LE(played[i], arrives[clock + 1]);
      if (int(clock) < settled_after) continue;
      const double ideal = meant[clock] + (meant[clock + 1] - meant[clock]) * (tick % 20) / 20.0;
      const double error = std::abs(double(played[i]) - ideal);
      worst_settled = std::max(worst_settled, error);
      if (!on_clock) off_clock_error += error, ++off_clock_notes;
    }
  }
  // Once settled, no further off than the clock's own jitter and a tick.
  EXPECT_LT(worst_settled, c.jitter_us + 500000.0 / 480);
  // Between clocks the smoothed period takes most of the jitter away.
  ASSERT_GT(off_clock_notes, 0);
  EXPECT_LT(off_clock_error / off_clock_notes, c.jitter_us / 4.0 + 100);
  EXPECT_EQ(Play[0].pointer.load(), nullptr) << "the song played to its end";
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, SlaveClockTest,
    ::testing::Values(ClockCase{"steady", 0, 120, 0, 0}, ClockCase{"jitter2ms", 2000, 120, 0, 0},
                      ClockCase{"stepTo90", 0, 90, 400, 400}, ClockCase{"jitteredStepTo150", 2000, 150, 400, 400},
                      ClockCase{"rampTo80", 0, 80, 300, 700}, ClockCase{"jitteredRampTo140", 2000, 140, 300, 700}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlaybackTest, AfterAContinueTheTicksBetweenClocksPlayAgain) {
  Division = 480;
  const OffClockSong song = off_clock_song(8 * 4 * 480, note);
  for (int ch = 0; ch < 16; ++ch) Play[ch].pointer = get_topcurd(ch);
  const uint64_t t0 = sim().now_us();
  play(4);
  AUTOPLAYF = 4;
  master_clocks(sim(), t0, 1, 48);  // two quarters: tick 960
  sim().inject_midi({0xFC});
  end_play();
  AUTOPLAYF = 0;
  sim().advance_ms(700);
  sim().clear_midi_log();
  // The master goes on at 120 beats a minute from where it stopped.
  const uint64_t t1 = sim().now_us();
  play(5);
  AUTOPLAYF = 5;
  master_clocks(sim(), t1, 1, 200);
  const double tick_us = 500000.0 / 480;
  for (int k = 0; k < 3; ++k) {
    std::vector<uint32_t> due;
    for (uint32_t tick : song.on_tick[k])
      if (tick > 960 && tick <= 960 + 200 * 20) due.push_back(tick);
    const auto played = times(OffClockSong::kPitch[k], true);
    ASSERT_EQ(played.size(), due.size());
    for (size_t i = 0; i < due.size(); ++i) {
      if (due[i] <= 960 + 40) continue;  // before the second clock after the Continue
      const double late = double(played[i]) - (double(t1) + (due[i] - 960) * tick_us);
      ASSERT_LT(std::abs(late), tick_us) << "tick " << due[i];
    }
  }
}

TEST_F(PlaybackTest, ATempoRecordMetWhileSlavedLeavesTheTimerAlone) {
  Division = 96;
  note(0, 60, 100, 2, 8);
  tempo_record(0, 250000, 8);
  note(0, 62, 100, 2, 8);
  auto& timer = sim().sim_timer();
  const uint32_t before = timer.count();
  for (int ch = 0; ch < 16; ++ch) Play[ch].pointer = get_topcurd(ch);
  play(4);
  AUTOPLAYF = 4;
  master_clocks(sim(), sim().now_us(), 1, 6);
  ASSERT_EQ(times(62, true).size(), 1u) << "the tempo record was passed";
  EXPECT_EQ(Tempo.load(), 250000u);
  EXPECT_EQ(timer.count(), before);
}

TEST_F(PlaybackTest, AMasterStopEndsThePlayingBetweenClocksAtOnce) {
  Division = 480;
  for (int i = 0; i < 40; ++i) note(0, uint8_t(40 + i), 100, 3, 7);
  for (int ch = 0; ch < 16; ++ch) Play[ch].pointer = get_topcurd(ch);
  const uint64_t t0 = sim().now_us();
  play(4);
  AUTOPLAYF = 4;
  master_clocks(sim(), t0, 1, 3);
  sim().inject_midi({0xFC});
  const size_t at_stop = messages().size();
  sim().advance_ms(100);
  EXPECT_EQ(messages().size(), at_stop) << "nothing plays after the Stop";
}

TEST_F(PlaybackTest, SlavePlaybackBelow24TicksAQuarterPlaysToTheEnd) {
  Division = 12;  // a tick every second clock
  for (int i = 0; i < 8; ++i) note(0, uint8_t(60 + i), 100, 2, 3);
  for (int ch = 0; ch < 16; ++ch) Play[ch].pointer = get_topcurd(ch);
  sim().clear_midi_log();
  const uint64_t t0 = sim().now_us();
  play(4);
  AUTOPLAYF = 4;
  master_clocks(sim(), t0, 1, 2 * 8 * 3 + 2 * 12 * 10 + 2);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const auto on = times(uint8_t(60 + i), true);
    ASSERT_EQ(on.size(), 1u);
    // Note i is due at tick 3i, which the clock 6i reaches.
    EXPECT_EQ(on[0], t0 + uint64_t(6 * i) * 500000 / 24);
    EXPECT_EQ(times(uint8_t(60 + i), false).size(), 1u);
  }
  EXPECT_EQ(Play[0].pointer.load(), nullptr);  // the track has ended
}

TEST_F(PlaybackTest, StopFromTheMasterReachesTheMainLoopAndGivesTheLineBack) {
  note(0, 60, 100, 0, 96);
  for (int ch = 0; ch < 16; ++ch) Play[ch].pointer = get_topcurd(ch);
  play(4);
  AUTOPLAYF = 4;
  sim().inject_midi({0xF8, 0x90, 0x40, 0x64, 0xFC});  // a key played while slaved is kept
  EXPECT_EQ(KEYBOAD() & 0xFF, 0xFF);                  // for live program changes
  EXPECT_EQ(KEYBOAD(), 0x6440);
  EXPECT_EQ(KEYBOAD(), 0x00FC);
  EXPECT_EQ(KEYBOAD() & 0xFF, 0xFF);
  auto_play(0);
  EXPECT_EQ(AUTOPLAYF.load(), 0);
  EXPECT_EQ(times(60, false).size(), 1u);  // silenced by the stop
  sim().inject_midi({0x90, 0x3C, 0x40});   // the keyboard is read again
  EXPECT_EQ(KEYBOAD() & 0xFF, 0xFF);       // the status byte
  EXPECT_EQ(KEYBOAD(), 0x403C);
}

TEST_F(PlaybackTest, ANewSongStopsPlaybackFirst) {
  note(0, 60, 100, 0, 24);
  auto_play(1);
  ASSERT_EQ(AUTOPLAYF.load(), 1);
  new_song();
  EXPECT_EQ(AUTOPLAYF.load(), 0);
  EXPECT_EQ(times(60, false).size(), 1u);  // silenced by the stop
  sim().advance_ms(500);
}

TEST_F(PlaybackTest, APlayPointerAtTheEndOfTheSongEndsItsTrack) {
  Play[15].pointer = get_topcurd(16);  // the end-of-song byte
  SOUND_IN(15);
  EXPECT_EQ(play_position(15), nullptr);
}

TEST_F(PlaybackTest, ATempoWhosePeriodIsNotWholeCountsKeepsItsTimeOverTheSong) {
  // 180 beats a minute at 480 ticks: a period of 1,706.67 counts. Whole
  // counts alone would run 390 ppm fast, 6.5 ms early after 50 beats.
  Division = 480;
  Tempo = 333333;
  for (int i = 0; i < 50; ++i) note(0, static_cast<uint8_t>(60 + i % 2), 100, 100, 480);
  uint64_t t0 = start();
  sim().advance_ms(17000);
  auto a = times(60, true), b = times(61, true);
  std::vector<uint64_t> on;
  on.insert(on.end(), a.begin(), a.end());
  on.insert(on.end(), b.begin(), b.end());
  std::sort(on.begin(), on.end());
  ASSERT_EQ(on.size(), 50u);
  for (size_t k = 0; k < on.size(); ++k) {
    int64_t ideal = static_cast<int64_t>(t0 + k * 333333);
    EXPECT_LE(std::llabs(static_cast<int64_t>(on[k]) - ideal), 2) << "beat " << k;
  }
}


TEST_F(PlaybackTest, TheSlowTempoKeyStopsAtTheSlowestTempoARecordHolds) {
  Tempo = 700000;
  uint32_t was = Tempo;
  for (int i = 0; i < 1000; ++i) {
    tempo(1);
    ASSERT_GE(Tempo.load(), was) << "press " << i;
    was = Tempo;
  }
  EXPECT_EQ(Tempo.load(), kMaxTempo);
  tempo(0);
  EXPECT_LT(Tempo.load(), kMaxTempo);
}

TEST_F(PlaybackTest, ATempoRecordOfZeroIsPassedOver) {
  note(0, 60, 100, 1, 4);
  tempo_record(0, 0, 0);
  note(0, 62, 100, 1, 4);
  note(0, 64, 100, 1, 4);
  uint64_t t0 = start();
  sim().advance_ms(200);
  EXPECT_EQ(Tempo.load(), 480000u);
  EXPECT_EQ(times(62, true), std::vector<uint64_t>{t0 + 20000});
  EXPECT_EQ(times(64, true), std::vector<uint64_t>{t0 + 40000});
}

// f7 continues where playback stopped, but a new song has no such place.
TEST_F(PlaybackTest, ContinueAfterANewSongPlaysNothingOfTheOldOne) {
  for (int i = 0; i < 8; ++i) note(0, static_cast<uint8_t>(60 + i), 100, 10, 24);
  auto_play(1);
  sim().advance_ms(400);
  auto_play(0);
  new_song();
  sim().clear_midi_log();
  auto_play(3);
  sim().advance_ms(2000);
  for (const auto& m : messages())
    EXPECT_FALSE(m.bytes.size() == 3 && (m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] != 0)
        << "note-on " << int(m.bytes[1]);
  for (int ch = 0; ch < 16; ++ch) EXPECT_EQ(play_position(ch), nullptr);
  auto_play(0);
}

struct QuietCase {
  int division;
  uint32_t tempo;
  int sync;
};

// Long rests, gates past their steps, a tempo record, the tempo keys, a stop
// in the middle of a rest and a continue; the whole MIDI log.
std::vector<platform::MidiOutByte> play_the_mix(platform::SimMachine& sim, const QuietCase& c, bool quiet) {
  sim.sim_timer().use_quiet_probe(quiet);
  sim.sim_timer().set_count(0);  // each run on a fresh grid of its own
  reset_playback();
  init_buffer();
  Division = c.division;
  Tempo = c.tempo;
  SYNC = c.sync;
  auto note = [](int t, uint8_t n, uint8_t v, uint16_t gt, int32_t st) {
    ONP o;
    o.note = n, o.level = v, o.gt = gt, o.st = st;
    EXPECT_TRUE(write_curd(get_topcurd(t + 1) - 1, o));
  };
  const int q = c.division;
  for (int i = 0; i < 4; ++i) {
    note(0, uint8_t(60 + i), 100, uint16_t(q / 2), 3 * q);
    note(0, 0x80, 0, 0, 5 * q);  // a long rest
    note(1, uint8_t(40 + i), 90, uint16_t(3 * q), q);
  }
  note(2, 70, 80, uint16_t(q), 7 * q);
  const uint8_t tempo_rec[] = {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0xFF, 0x06, 0x00, 0x30};
  EXPECT_TRUE(insert_bytes(get_topcurd(2), tempo_rec, sizeof tempo_rec));
  for (int ch = 0; ch < 16; ++ch) Play[ch].pointer = get_topcurd(ch);
  sim.clear_midi_log();
  const uint64_t t0 = sim.now_us();
  auto_play(1);
  sim.advance_ms(1700);
  tempo(0);
  sim.advance_ms(2300);
  tempo(1);
  sim.advance_ms(1100);
  auto_play(0);  // stops in the middle of a rest
  sim.advance_ms(300);
  auto_play(3);
  sim.advance_ms(9000);
  auto_play(0);
  SYNC = -2;
  sim.sim_timer().use_quiet_probe(true);
  std::vector<platform::MidiOutByte> log = sim.midi_log();
  for (auto& b : log) b.us -= t0;  // each run from its own start
  return log;
}

TEST_F(PlaybackTest, SleepingThroughQuietPeriodsChangesNoByteAndNoTime) {
  const QuietCase cases[] = {
      {96, 480000, -2},  // one period a tick
      {24, 700000, 1},   // four periods a tick, with MIDI clock
      {480, 500000, -2},
      {96, 500001, 1},   // a carried fraction: every period on time
  };
  for (const QuietCase& c : cases) {
    const auto every = play_the_mix(sim(), c, false);
    const auto quiet = play_the_mix(sim(), c, true);
    ASSERT_GT(every.size(), 60u) << "division " << c.division;
    ASSERT_EQ(quiet.size(), every.size()) << "division " << c.division << " tempo " << c.tempo;
    for (size_t i = 0; i < every.size(); ++i) {
      ASSERT_EQ(quiet[i].us, every[i].us) << "byte " << i << " division " << c.division << " tempo " << c.tempo;
      ASSERT_EQ(quiet[i].byte, every[i].byte) << "byte " << i << " division " << c.division;
    }
  }
}

}  // namespace
}  // namespace stepstaff::test
