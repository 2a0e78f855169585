// The built-in synthesizer heard on the simulated machine: the script's
// `audio` capture is what it made of the board's output, on virtual time.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run_program.h"
#include "support/audio_analysis.h"

namespace stepstaff::test {
namespace {


using Synth = ProgramRun;

struct NoteOn {
  uint64_t us;
  int note;
};

// The note-ons (velocity above 0) in a MIDI output log, in order.
std::vector<NoteOn> note_ons(const std::string& log) {
  std::vector<std::pair<uint64_t, int>> bytes;
  std::istringstream in(log);
  uint64_t us;
  std::string hex;
  while (in >> us >> hex) {
    const int b = std::stoi(hex, nullptr, 16);
    if (b != 0xFE) bytes.push_back({us, b});
  }
  std::vector<NoteOn> out;
  for (size_t i = 0; i + 2 < bytes.size(); ++i)
    if ((bytes[i].second & 0xF0) == 0x90 && bytes[i + 2].second > 0 && bytes[i + 1].second < 0x80)
      out.push_back({bytes[i + 2].first, bytes[i + 1].second});
  return out;
}

size_t frame_of(uint64_t us, int rate) { return size_t(us * uint64_t(rate) / 1'000'000); }

// Where sound starts from silence: the first audible sample (above -80
// dBFS) from a little before the note's time.
long sound_from(const std::vector<float>& x, size_t at, int rate) {
  const size_t lead = size_t(rate / 500);
  return first_above(x, at > lead ? at - lead : 0, 1e-4f);
}

// Where a note starts over the tail of the one before: the first sample
// that reaches a tenth of its peak in its first 50 ms, so that notes of the
// same sound are measured alike.
long attack_at(const std::vector<float>& x, size_t at, int rate) {
  const size_t lead = size_t(rate / 500), from = at > lead ? at - lead : 0;
  const double peak = std::pow(10.0, peak_dbfs(x, from, size_t(rate / 20)) / 20);
  return first_above(x, from, float(peak / 10));
}

// A one-track file at 24 ticks a quarter and 500,000 us a quarter: each
// note (number, gate) starts a quarter after the one before.
std::string smf_at_120(const std::vector<std::pair<int, int>>& notes) {
  std::string trk = {0, char(0xFF), 0x51, 3, 0x07, char(0xA1), 0x20};
  int rest = 0;
  for (auto [n, gate] : notes) {
    trk += std::string{char(rest), char(0x90), char(n), 0x50, char(gate), char(0x80), char(n), 0};
    rest = 24 - gate;
  }
  trk += std::string{0, char(0xFF), 0x2F, 0};
  std::string mid = std::string("MThd\0\0\0\6\0\1\0\1\0\x18", 14) + "MTrk";
  for (int s = 24; s >= 0; s -= 8) mid += char(trk.size() >> s);
  return mid + trk;
}

// Picks the file from the start-up selector (below "new_file") and plays it.
const char* kLoadAndPlay = "wait 2000\nkey down\nkey down\nkey enter\nwait 1000\nkey f6\n";

// Cancels the start-up selector, plays C-E-G on the MIDI keyboard (entered
// as a chord), waits for its echo to die away, then f6 plays it.
const char* kChordThenPlay =
    "wait 2000\nkey esc\nwait 300\n"
    "midi 90 3C 40\nmidi 90 40 40\nmidi 90 43 40\nwait 300\n"
    "midi 80 3C 00\nmidi 80 40 00\nmidi 80 43 00\nwait 2500\n"
    "key f6\nwait 1500\nmidiout out.txt\naudio out.wav\n";

TEST_F(Synth, AnEnteredChordPlaysItsThreePitchesOnTime) {
  ASSERT_EQ(run(kChordThenPlay), 0) << read_file("stderr.txt");
  const Audio a = read_wav((dir_ / "out.wav").string());
  ASSERT_TRUE(a.ok());
  const std::vector<NoteOn> ons = note_ons(read_file("out.txt"));
  ASSERT_GE(ons.size(), 3u);
  const NoteOn played = ons[ons.size() - 3];  // the last chord: f6's
  const size_t due = frame_of(played.us, a.rate);
  const long onset = sound_from(a.left, due, a.rate);
  ASSERT_GE(onset, 0);
  EXPECT_LE(std::abs(onset - long(due)), a.rate / 1000) << "onset " << onset << " due " << due;

  const size_t start = size_t(onset) + size_t(a.rate / 50), len = size_t(a.rate / 2);
  for (double f : {261.63, 329.63, 392.00}) {
    const double found = strongest_between(a.left, a.rate, start, len, f * 0.96, f * 1.04, 0.2);
    EXPECT_NEAR(found, f, f * 0.01) << "near " << f;
    // Far above what lies between the chord's notes (D and F).
    EXPECT_GT(tone_power(a.left, a.rate, start, len, f), 30 * tone_power(a.left, a.rate, start, len, 293.66));
    EXPECT_GT(tone_power(a.left, a.rate, start, len, f), 30 * tone_power(a.left, a.rate, start, len, 349.23));
  }
}

TEST_F(Synth, EverythingIsSilentWithinASecondOfTheStop) {
  // A note of many quarters' gate, cut by the second f6 while it sounds.
  write_file("long.mid", smf_at_120({{0x3C, 120}}));
  ASSERT_EQ(run(std::string(kLoadAndPlay) + "wait 800\nkey f6\nwait 2000\nmidiout out.txt\naudio out.wav\n"), 0)
      << read_file("stderr.txt");
  const Audio a = read_wav((dir_ / "out.wav").string());
  ASSERT_TRUE(a.ok());
  const std::string log = read_file("out.txt");
  // The stop's All Notes Off on channel 1: B0 7B 00.
  const size_t off = log.find(" B0\n");
  ASSERT_NE(off, std::string::npos);
  ASSERT_NE(log.find(" 7B\n", off), std::string::npos);
  const uint64_t stop_us = std::stoull(log.substr(log.rfind('\n', off) + 1));
  const size_t stop = frame_of(stop_us, a.rate);
  EXPECT_GT(peak_dbfs(a.left, stop - size_t(a.rate / 10), size_t(a.rate / 10)), -50) << "sounding at the stop";
  const size_t after = stop + size_t(a.rate);
  ASSERT_LT(after, a.left.size());
  EXPECT_LT(peak_dbfs(a.left, after, a.left.size() - after), -60);
  EXPECT_LT(peak_dbfs(a.right, after, a.right.size() - after), -60);
}

TEST_F(Synth, QuarterNotesAtTempo120StartHalfASecondApart) {
  write_file("q.mid", smf_at_120({{0x3C, 12}, {0x3C, 12}, {0x3C, 12}, {0x3C, 12}}));
  ASSERT_EQ(run(std::string(kLoadAndPlay) + "wait 2500\nmidiout out.txt\naudio out.wav\n"), 0)
      << read_file("stderr.txt");
  const Audio a = read_wav((dir_ / "out.wav").string());
  ASSERT_TRUE(a.ok());
  const std::vector<NoteOn> ons = note_ons(read_file("out.txt"));
  ASSERT_EQ(ons.size(), 4u);
  std::vector<long> onsets;
  for (const NoteOn& n : ons) {
    onsets.push_back(attack_at(a.left, frame_of(n.us, a.rate), a.rate));
    ASSERT_GE(onsets.back(), 0);
  }
  for (size_t i = 1; i < onsets.size(); ++i)
    EXPECT_NEAR(double(onsets[i] - onsets[i - 1]) * 1000 / a.rate, 500.0, 0.2) << "between notes " << i << " and " << i + 1;
}

TEST_F(Synth, TheRunRendersTheSameEveryTime) {
  ASSERT_EQ(run(kChordThenPlay), 0);
  const std::string first = read_file("out.wav");
  ASSERT_EQ(run(kChordThenPlay), 0);
  EXPECT_GT(first.size(), 44u);
  EXPECT_TRUE(first == read_file("out.wav"));
}

TEST_F(Synth, WithoutASoundFontTheCaptureFailsAndSaysWhy) {
  ASSERT_EQ(run("wait 100\naudio out.wav\nwait 100\ntext t.txt\n", "", "STEPSTAFF_SOUNDFONT=/nonexistent.sf2"), 1);
  EXPECT_NE(read_file("stderr.txt").find("script line 2: cannot read the SoundFont /nonexistent.sf2"), std::string::npos)
      << read_file("stderr.txt");
  EXPECT_TRUE(exists("t.txt")) << "the run went on";
}

}  // namespace
}  // namespace stepstaff::test
