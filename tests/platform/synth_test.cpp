// The built-in synthesizer as the simulated machine renders it: what the
// board sends, at the frame it was sent.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sdl_synth.h"
#include "platform/sound_news.h"
#include "platform/synth_schedule.h"
#include "platform/timer_thread.h"
#include "support/audio_analysis.h"
#include "support/sim_fixture.h"

namespace stepstaff::test {
using namespace platform;
namespace {


class SynthTest : public SimFixture {
 protected:
  void SetUp() override {
    SimFixture::SetUp();
    if (find_soundfont().empty()) GTEST_SKIP() << "no General MIDI SoundFont is installed";
    path_ = (std::filesystem::temp_directory_path() / ("stepstaff_synth_" + std::to_string(getpid()) + ".wav")).string();
    ASSERT_TRUE(sim().board().open());
  }
  void TearDown() override {
    std::filesystem::remove(path_);
    SimFixture::TearDown();
  }
  void send(std::vector<uint8_t> bytes) {
    for (uint8_t b : bytes) sim().board().send(b);
  }
  // Middle C for half a second, then half a second of rest.
  void middle_c() {
    send({0x90, 0x3C, 0x64});
    sim().advance_ms(500);
    send({0x80, 0x3C, 0x00});
    sim().advance_ms(1500);
  }
  Audio render() {
    std::string error;
    EXPECT_TRUE(sim().write_audio(path_, &error)) << error;
    return read_wav(path_);
  }
  // The strength of the first eight harmonics of middle C, in dB against
  // the fundamental, over 300 ms from second s.
  static std::vector<double> timbre(const Audio& a, double s) {
    std::vector<double> h;
    const size_t start = size_t((s + 0.05) * a.rate), len = size_t(0.3 * a.rate);
    const double f0 = 261.63, p0 = tone_power(a.left, a.rate, start, len, f0);
    for (int k = 2; k <= 8; ++k) h.push_back(10 * std::log10(tone_power(a.left, a.rate, start, len, k * f0) / p0));
    return h;
  }
  // Over the harmonics of a that stand within 40 dB of the fundamental:
  // fainter ones carry the reverb's own slow modulation, which differs
  // from note to note with the time the engine was idle before it.
  static double largest_difference(const std::vector<double>& a, const std::vector<double>& b) {
    double d = 0;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i] > -40) d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
  }
  std::string path_;
};

TEST_F(SynthTest, AProgramChangeChangesTheTimbreAndAGmResetUndoesIt) {
  middle_c();                     // 0 s: piano, the power-on program
  send({0xC0, 19});               // church organ
  middle_c();                     // 2 s
  send({0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});  // General MIDI on: programs back to 0
  middle_c();                     // 4 s
  const Audio a = render();
  ASSERT_TRUE(a.ok());
  const std::vector<double> piano = timbre(a, 0), organ = timbre(a, 2), after_reset = timbre(a, 4);
  EXPECT_GT(largest_difference(piano, organ), 6.0);
  EXPECT_LT(largest_difference(piano, after_reset), 1.0);
}

TEST_F(SynthTest, PitchBendMovesThePitch) {
  send({0xE0, 0x00, 0x60});  // up by half the default range of two semitones: one semitone
  middle_c();
  const Audio a = render();
  ASSERT_TRUE(a.ok());
  const double f = strongest_between(a.left, a.rate, size_t(0.05 * a.rate), size_t(0.4 * a.rate), 250, 300, 0.2);
  EXPECT_NEAR(f, 277.18, 277.18 * 0.01);  // C sharp
}

TEST_F(SynthTest, NothingSentIsSilence) {
  sim().advance_ms(500);
  const Audio a = render();
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a.left.size(), size_t(a.rate / 2));
  EXPECT_TRUE(std::isinf(peak_dbfs(a.left, 0, a.left.size())));
}

// Messages waiting in a list, for the scheduler alone.
class ListEvents : public SynthEvents {
 public:
  explicit ListEvents(std::vector<int64_t> dues) : dues_(std::move(dues)) {}
  bool next_due(int64_t* due) override {
    if (next_ == dues_.size()) return false;
    *due = dues_[next_];
    return true;
  }
  void play_next(SynthEngine& engine) override {
    ++next_;
    const uint8_t on[3] = {0x90, 0x48, 0x7F};
    engine.play(on);
  }

 private:
  std::vector<int64_t> dues_;
  size_t next_ = 0;
};

// The first sound of a note due at due, rendered in buffers of 256 frames
// that begin at clock frame start.
long first_sound(int64_t due, int64_t start) {
  std::string error;
  auto engine = SynthEngine::create(&error);
  EXPECT_TRUE(engine) << error;
  if (!engine) return -1;
  SynthScheduler scheduler(*engine);
  ListEvents events({due});
  std::vector<float> left(256), right(256), all;
  for (int b = 0; b < 8; ++b) {
    scheduler.render(events, start + b * 256, left.data(), right.data(), 256);
    all.insert(all.end(), left.begin(), left.end());
  }
  return first_above(all, 0, 1e-6f);
}

TEST(SynthSchedule, EachMessageSoundsAtTheBlockNearestItsOwnFrame) {
  if (find_soundfont().empty()) GTEST_SKIP() << "no General MIDI SoundFont is installed";
  const long base = first_sound(0, 0);  // the sound's own start after its block
  ASSERT_GE(base, 0);
  struct Case {
    int64_t due, start;
    long block;  // the frame of the buffers' output where the note begins
  } cases[] = {
      {31, 0, 0},       {32, 0, 64},     {100, 0, 128},  {300, 0, 320},
      {520, 0, 512},    {1000, 900, 128},  // the clock need not start at 0
      {-500, 0, 0},     // late: at once
  };
  for (const Case& c : cases)
    EXPECT_EQ(first_sound(c.due, c.start) - base, c.block) << "due " << c.due << " from " << c.start;
}

// Two notes 256 frames long, the second 8 s after the first, rendered in
// periods of 256 frames: the time between is written, not rendered, once
// the first note's tail has faded.
TEST(SynthSchedule, ASilentEngineIsNotRunAndTheNextNoteKeepsItsBlock) {
  if (find_soundfont().empty()) GTEST_SKIP() << "no General MIDI SoundFont is installed";
  std::string error;
  auto engine = SynthEngine::create(&error);
  ASSERT_TRUE(engine) << error;
  SynthScheduler scheduler(*engine);
  const int64_t second = 8 * 48000 + 100;  // not on a block's edge
  struct Notes : SynthEvents {
    std::vector<std::pair<int64_t, std::vector<uint8_t>>> list;
    size_t next = 0;
    bool next_due(int64_t* due) override {
      if (next == list.size()) return false;
      *due = list[next].first;
      return true;
    }
    void play_next(SynthEngine& e) override { e.play(list[next++].second); }
  } notes;
  notes.list = {{0, {0x90, 0x48, 0x7F}}, {256, {0x80, 0x48, 0}},
                {second, {0x90, 0x48, 0x7F}}, {second + 256, {0x80, 0x48, 0}}};
  std::vector<float> left(256), right(256), all;
  int64_t silent_from = -1;
  for (int64_t at = 0; at < second + 48000; at += 256) {
    scheduler.render(notes, at, left.data(), right.data(), 256);
    if (silent_from < 0 && engine->silent()) silent_from = at + 256;
    all.insert(all.end(), left.begin(), left.end());
  }
  ASSERT_GT(silent_from, 0) << "the first note never faded";
  EXPECT_LT(silent_from, 6 * 48000) << "the tail rang on too long";
  for (int64_t i = silent_from; i < second - 64; ++i) ASSERT_EQ(all[size_t(i)], 0.0f) << i;
  // Each note starts at the same distance from its block's edge.
  const long first = first_above(all, 0, 1e-6f);
  const long again = first_above(all, size_t(silent_from), 1e-6f);
  ASSERT_GE(first, 0);
  ASSERT_GE(again, 0);
  // The attack may shift a few frames with the reverb's state; another
  // block would be 64 away.
  EXPECT_NEAR(again - first, 8 * 48000 + 128, 16) << "the second note left its block";
}

TEST(SynthStamp, InsideTheTimerHandlerTheStampIsThePeriodsDeadline) {
  TimerThread t;
  std::atomic<int64_t> stamp{0}, deadline{0};
  t.set_count(2458);  // 1 ms
  t.set_handler([&] {
    if (stamp) return;
    deadline = t.current_deadline_ns();
    stamp = event_stamp_ns();
  });
  for (int i = 0; i < 5000 && !stamp; ++i) usleep(1000);
  t.stop();
  ASSERT_NE(stamp, 0);
  EXPECT_EQ(stamp, deadline);
  EXPECT_GT(event_stamp_ns(), stamp);  // elsewhere: now
}

TEST(SdlSynthLoss, ADeviceLostWhileRunningIsToldOnce) {
  if (find_soundfont().empty()) GTEST_SKIP() << "no General MIDI SoundFont is installed";
  setenv("SDL_AUDIODRIVER", "dummy", 1);  // SDL's silent device
  std::string error;
  auto engine = SynthEngine::create(&error);
  ASSERT_TRUE(engine) << error;
  auto synth = SdlSynth::open(std::move(engine), &error);
  ASSERT_TRUE(synth) << error;
  take_sound_news();
  ::testing::internal::CaptureStderr();
  sdl_audio_device_removed(synth->device_id() + 1);  // another device: nothing to say
  EXPECT_EQ(take_sound_news(), "");
  sdl_audio_device_removed(synth->device_id());
  sdl_audio_device_removed(synth->device_id());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "stepstaff: built-in synthesizer: the audio device was lost\n");
  EXPECT_EQ(take_sound_news(), "built-in synthesizer: the audio device was lost");
  const uint8_t note[3] = {0x90, 0x3C, 0x40};
  synth->send(note, monotonic_ns());  // still taken, without a hang
  synth.reset();
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace stepstaff::test
