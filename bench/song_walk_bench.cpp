// Walking a 250 KB song record by record, forwards and back: the cost per
// record that the staff drawing, playback and the event list pay.
#include <benchmark/benchmark.h>

#include <vector>

#include "song/record.h"
#include "song/track.h"

namespace {

using namespace stepstaff;

constexpr long kSongBytes = 250 * 1024;

// Four tracks of about 62 KB: chords, long-gate notes, controls, rests and
// now and then a tempo and an exclusive record.
long build_song() {
  init_song_block(kSongBytes + 4096);
  long records = 0;
  std::vector<uint8_t> rec(64);
  const uint8_t body[] = {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
  const uint8_t tempo[] = {0x07, 0xA1, 0x20};
  for (int ch = 0; ch < 4; ++ch) {
    uint8_t* at = get_topcurd(ch + 1) - 1;
    for (int i = 0; used_bytes() < kSongBytes * (ch + 1) / 4 - 32; ++i) {
      int n;
      switch (i % 8) {
        case 0: n = encode_meta(0x51, tempo, 3, 0, rec.data()); break;
        case 1: n = encode_exclusive(0xF0, body, sizeof body, 0, rec.data()); break;
        case 2: n = encode_onp(ONP{0xB0, 7, 100, 0, 0}, rec.data()); break;
        case 3: n = encode_onp(ONP{60, 100, 16, 0, 0}, rec.data()); break;
        case 4: n = encode_onp(ONP{64, 100, 200, 24, 0}, rec.data()); break;
        case 5: n = encode_onp(ONP{0x80, 0, 0, 96, 0}, rec.data()); break;
        default: n = encode_onp(ONP{67, 90, 8, 300, 0}, rec.data()); break;
      }
      insert_bytes(at, rec.data(), n);
      at += n;
      ++records;
    }
  }
  return records;
}

void BM_WalkForward(benchmark::State& state) {
  long records = build_song();
  for (auto _ : state) {
    for (int ch = 0; ch < 4; ++ch)
      for (uint8_t* p = get_topcurd(ch); *p != 0xFD; p = inc_curd(p)) benchmark::DoNotOptimize(p);
  }
  state.SetItemsProcessed(state.iterations() * records);
  state.counters["ns/record"] = benchmark::Counter(
      static_cast<double>(records), benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_WalkForward);

void BM_WalkBackward(benchmark::State& state) {
  long records = build_song();
  for (auto _ : state) {
    for (int ch = 0; ch < 4; ++ch) {
      Ch = ch;
      uint8_t* first = get_topcurd(ch);
      for (uint8_t* p = get_topcurd(ch + 1) - 1; p != first; p = dec_curd(p))
        benchmark::DoNotOptimize(p);
    }
  }
  state.SetItemsProcessed(state.iterations() * records);
  state.counters["ns/record"] = benchmark::Counter(
      static_cast<double>(records), benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_WalkBackward);

void BM_StepForward(benchmark::State& state) {
  build_song();
  for (auto _ : state) {
    long positions = 0;
    for (int ch = 0; ch < 4; ++ch)
      for (uint8_t* p = get_topcurd(ch); *p != 0xFD; p = inc_step(p)) ++positions;
    benchmark::DoNotOptimize(positions);
  }
}
BENCHMARK(BM_StepForward);

// One note in and out at the song's first byte: the whole 250 KB tail moves
// twice.
void BM_InsertAndRemoveAtTheStart(benchmark::State& state) {
  build_song();
  for (auto _ : state) {
    write_curd(CURD_TOP, ONP{60, 100, 8, 12, 6});
    del_curd(CURD_TOP);
  }
}
BENCHMARK(BM_InsertAndRemoveAtTheStart);

}  // namespace
