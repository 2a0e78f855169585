// What keeping a changed song safe costs the editor's loop on the largest
// song it holds (16 tracks just under their limit): the look after a pass
// with input (an unchanged song, and one with a byte changed, which takes a
// copy), and the recovery file's write (as a save writes, synced).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <memory>

#include "files/recovery_file.h"
#include "files/unsaved_song.h"
#include "platform/sim_machine.h"
#include "song/record.h"
#include "song/song_snapshot.h"
#include "song/track.h"

namespace stepstaff {
namespace {

// Notes in every track up to just under its limit; the song as saved, in /tmp.
void full_song() {
  static bool made = false;
  if (made) return;
  made = true;
  platform::install_machine(std::make_unique<platform::SimMachine>());
  if (chdir("/tmp") != 0) std::perror("/tmp");
  init_song_block(kFullSongBlock);
  for (int t = 0; t < 16; ++t) {
    std::vector<uint8_t> recs;
    for (int i = 0; recs.size() < static_cast<size_t>(kMaxTrackBytes) - 200; ++i) {
      ONP o;
      o.note = static_cast<uint8_t>(36 + (i * 7 + t) % 60);
      o.level = static_cast<uint8_t>(40 + i % 80);
      o.gt = 10;
      o.st = 12;
      uint8_t buf[8];
      int n = encode_onp(o, buf);
      recs.insert(recs.end(), buf, buf + n);
    }
    insert_bytes(get_topcurd(t) + Data_width[t], recs.data(), static_cast<long>(recs.size()));
  }
  reset_recovery();
  mark_song_saved();
  std::fprintf(stderr, "recovery_bench: a song of %ld bytes\n", used_bytes());
}

void BM_CompareUnchangedSong(benchmark::State& state) {
  full_song();
  SongSnapshot seen = SongSnapshot::capture();
  for (auto _ : state) benchmark::DoNotOptimize(song_matches(seen));
  state.SetBytesProcessed(state.iterations() * used_bytes());
}
BENCHMARK(BM_CompareUnchangedSong)->Unit(benchmark::kMicrosecond);

// A byte of the last track changed: the whole compare, then the copy kept
// for the next look.
void BM_LookAfterAChange(benchmark::State& state) {
  full_song();
  uint8_t* level = get_topcurd(15) + Data_width[15] - 3;
  for (auto _ : state) {
    *level ^= 1;
    recovery_look();
  }
  *level &= ~1;
  state.SetBytesProcessed(state.iterations() * used_bytes());
}
BENCHMARK(BM_LookAfterAChange)->Unit(benchmark::kMicrosecond);

void BM_WriteRecoveryFile(benchmark::State& state) {
  full_song();
  get_topcurd(0)[1] ^= 1;  // changed, so there is something to write
  for (auto _ : state) benchmark::DoNotOptimize(write_recovery_now());
  get_topcurd(0)[1] ^= 1;
  drop_recovery_file();
  state.SetBytesProcessed(state.iterations() * used_bytes());
}
BENCHMARK(BM_WriteRecoveryFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace stepstaff
