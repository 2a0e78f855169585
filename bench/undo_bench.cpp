// Undo and redo of one step on a full 256 KB song block, and the end of a
// command that stores the step: each timed on its own, many times, as
// median, 99th percentile and largest, in microseconds. The label carries
// the machine's load average while the samples were taken.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "song/edit_history.h"
#include "song/record.h"
#include "song/track.h"

namespace {

using namespace stepstaff;
using Clock = std::chrono::steady_clock;

constexpr int kSamples = 2000;

// Tracks of about 62 KB each filling the block but for the room editing
// keeps: controls, notes, long notes and rests. The default block holds
// four; the block start-up makes when the memory is there holds sixteen.
void build_full_song(long block = kDefaultSongBlock) {
  init_song_block(block);
  std::vector<uint8_t> rec(16);
  const int tracks = block >= kFullSongBlock ? 16 : 4;
  // A track's records stop short of its width limit and of the room kept.
  const long per_track = std::min((block - 200) / tracks, kMaxTrackBytes - 64);
  for (int ch = 0; ch < tracks; ++ch) {
    uint8_t* at = end_of_track(ch);
    for (int i = 0; Data_width[ch] < per_track; ++i) {
      int n;
      switch (i % 4) {
        case 0: n = encode_onp(ONP{0xB0, 7, 100, 0, 0}, rec.data()); break;
        case 1: n = encode_onp(ONP{60, 100, 16, 0, 0}, rec.data()); break;
        case 2: n = encode_onp(ONP{64, 100, 200, 24, 0}, rec.data()); break;
        default: n = encode_onp(ONP{0x80, 0, 0, 96, 0}, rec.data()); break;
      }
      insert_bytes(at, rec.data(), n);
      at += n;
    }
  }
  history_clear();
}

std::string load_average() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return "load " + a + " " + b + " " + c;
}

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

void report(benchmark::State& state, std::vector<double>& us, const std::string& load) {
  std::sort(us.begin(), us.end());
  state.counters["median_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[us.size() * 99 / 100];
  state.counters["max_us"] = us.back();
  state.SetLabel(load);
}

// The edits a step is made of, on the full block.
void note_at_the_start() { write_curd(CURD_TOP, ONP{60, 100, 8, 12, 6}); }
// An area of about 8 KB (470 rounds of the four records, 17 bytes) taken
// out of the middle of track 1.
void area_delete() {
  constexpr int kBytes = 470 * 17;
  uint8_t* at = get_topcurd(1) + 20000;
  while (at[0] != 0xB0) ++at;  // the only 0xB0 byte of a round: a record start
  data_move(at, -kBytes);
  Data_width[1] = static_cast<uint16_t>(Data_width[1] - kBytes);
}
// Every note of track 2 a tick later: a quantize of a whole 62 KB track.
void whole_track() {
  for (uint8_t* p = get_topcurd(2); *p != kEndOfTrack; p = inc_curd(p))
    if (p[0] < 0x80) p[2] = static_cast<uint8_t>(p[2] ^ 1);
}

// Each sample: undo (or redo) of the one step. Undo and redo take turns, so
// every sample finds the song as the other left it.
template <void (*Edit)()>
void undo_and_redo(benchmark::State& state, bool time_undo, long block = kDefaultSongBlock) {
  build_full_song(block);
  history_mark("edit");
  Edit();
  history_settle();
  const std::string load = load_average();
  std::vector<double> us;
  for (auto _ : state) {
    for (int i = 0; i < kSamples; ++i) {
      auto t0 = Clock::now();
      benchmark::DoNotOptimize(history_undo());
      auto t1 = Clock::now();
      benchmark::DoNotOptimize(history_redo());
      auto t2 = Clock::now();
      us.push_back(micros(time_undo ? t1 - t0 : t2 - t1));
    }
  }
  report(state, us, load);
}

template <void (*Edit)()>
void BM_Undo(benchmark::State& state) { undo_and_redo<Edit>(state, true); }
template <void (*Edit)()>
void BM_Redo(benchmark::State& state) { undo_and_redo<Edit>(state, false); }
// The same on the 1 MB block of sixteen full tracks.
template <void (*Edit)()>
void BM_UndoOn1MB(benchmark::State& state) { undo_and_redo<Edit>(state, true, kFullSongBlock); }

// The end of a command: the song compared with the history's shadow and
// the change stored. Timed alone; the edit and its undo are not.
template <void (*Edit)()>
void BM_StoreStep(benchmark::State& state) {
  build_full_song();
  const std::string load = load_average();
  std::vector<double> us;
  for (auto _ : state) {
    for (int i = 0; i < kSamples; ++i) {
      history_mark("edit");
      Edit();
      auto t0 = Clock::now();
      history_settle();
      us.push_back(micros(Clock::now() - t0));
      history_undo();
    }
  }
  report(state, us, load);
}

// A pass of the main loop with nothing changed: the whole block compared.
void BM_PassWithoutAnEdit(benchmark::State& state) {
  build_full_song(state.range(0));
  const std::string load = load_average();
  std::vector<double> us;
  for (auto _ : state) {
    for (int i = 0; i < kSamples; ++i) {
      auto t0 = Clock::now();
      history_settle();
      us.push_back(micros(Clock::now() - t0));
    }
  }
  report(state, us, load);
}

BENCHMARK(BM_Undo<note_at_the_start>)->Iterations(1);
BENCHMARK(BM_Redo<note_at_the_start>)->Iterations(1);
BENCHMARK(BM_Undo<area_delete>)->Iterations(1);
BENCHMARK(BM_Redo<area_delete>)->Iterations(1);
BENCHMARK(BM_Undo<whole_track>)->Iterations(1);
BENCHMARK(BM_Redo<whole_track>)->Iterations(1);
BENCHMARK(BM_StoreStep<note_at_the_start>)->Iterations(1);
BENCHMARK(BM_StoreStep<whole_track>)->Iterations(1);
BENCHMARK(BM_UndoOn1MB<note_at_the_start>)->Iterations(1);
BENCHMARK(BM_PassWithoutAnEdit)->Arg(kDefaultSongBlock)->Arg(kFullSongBlock)->Iterations(1);

}  // namespace
