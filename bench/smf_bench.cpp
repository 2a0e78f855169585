// Load and save of the largest kind of 16-track Standard MIDI File the
// program loads (its own start-up block, every track chunk within the
// reader's limit), beside the same file read by midicsv and by python3-mido
// (when installed), in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "files/smf_reader.h"
#include "files/smf_writer.h"
#include "files/song_file.h"
#include "song/record.h"
#include "song/track.h"

namespace stepstaff {
namespace {

const char* kPath = "/tmp/stepstaff-smf-bench.mid";

// 16 tracks of notes and now and then a controller, each track's chunk
// just under the reader's 61,440 bytes; the run stops when the program
// would refuse the file.
Bytes make_file() {
  init_song_block(kFullSongBlock);
  for (int t = 0; t < 16; ++t) {
    Bytes recs;
    for (int i = 0; recs.size() < 41000; ++i) {
      ONP o;
      if (i % 16 == 15) {
        o.note = 0xB0;
        o.level = 7;
        o.gt = static_cast<uint16_t>(i % 128);
        o.st = 0;
      } else {
        o.note = static_cast<uint8_t>(36 + (i * 7 + t) % 60);
        o.level = static_cast<uint8_t>(40 + i % 80);
        o.gt = static_cast<uint16_t>(i % 3 == 0 ? 200 : 10);
        o.st = i % 4 == 0 ? 0 : 12;
      }
      uint8_t buf[8];
      int n = encode_onp(o, buf);
      recs.insert(recs.end(), buf, buf + n);
    }
    insert_bytes(get_topcurd(t) + Data_width[t], recs.data(), static_cast<long>(recs.size()));
  }
  Bytes f = smf_image({});
  std::ofstream(kPath, std::ios::binary).write(reinterpret_cast<const char*>(f.data()),
                                               static_cast<std::streamsize>(f.size()));
  SmfRead read;
  if (!std2song(f.data(), f.size(), Buffer_size - 17, read)) {
    std::fprintf(stderr, "smf_bench: the program refuses its own file: %s\n", read.reason.c_str());
    std::exit(1);
  }
  read.song.restore();
  std::fprintf(stderr, "smf_bench: a file of %zu bytes that the program loads\n", f.size());
  return f;
}

const Bytes& file() {
  static const Bytes f = make_file();
  return f;
}

void BM_ConvertFileToSong(benchmark::State& state) {
  const Bytes& f = file();
  for (auto _ : state) {
    SmfRead read;
    bool ok = std2song(f.data(), f.size(), Buffer_size - 17, read);
    benchmark::DoNotOptimize(ok);
    read.song.restore();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.size()));
}
BENCHMARK(BM_ConvertFileToSong)->Unit(benchmark::kMillisecond);

void BM_LoadFromDisk(benchmark::State& state) {
  const Bytes& f = file();
  for (auto _ : state) {
    Bytes data;
    std::string err;
    read_song_file(kPath, data, err);
    SmfRead read;
    benchmark::DoNotOptimize(std2song(data.data(), data.size(), Buffer_size - 17, read));
    read.song.restore();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.size()));
}
BENCHMARK(BM_LoadFromDisk)->Unit(benchmark::kMillisecond);

void BM_ConvertSongToFile(benchmark::State& state) {
  const Bytes& f = file();
  for (auto _ : state) benchmark::DoNotOptimize(smf_image({}));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.size()));
}
BENCHMARK(BM_ConvertSongToFile)->Unit(benchmark::kMillisecond);

// Conversion, then the write to a temporary file, fsync and rename.
void BM_SaveToDisk(benchmark::State& state) {
  const Bytes& f = file();
  for (auto _ : state) {
    std::string err;
    benchmark::DoNotOptimize(write_song_file(kPath, smf_image({}), err));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.size()));
}
BENCHMARK(BM_SaveToDisk)->Unit(benchmark::kMillisecond);

// mido's own timing of MidiFile(path), in manual time.
void BM_MidoParse(benchmark::State& state) {
  file();
  if (std::system("/usr/bin/python3 -c 'import mido' >/dev/null 2>&1") != 0) {
    state.SkipWithError("python3-mido is not installed");
    return;
  }
  std::string cmd = std::string("/usr/bin/python3 -c \"import mido,time; t=time.perf_counter(); "
                                "mido.MidiFile('") + kPath + "'); print(time.perf_counter()-t)\"";
  for (auto _ : state) {
    double seconds = 0;
    if (FILE* p = popen(cmd.c_str(), "r")) {
      if (std::fscanf(p, "%lf", &seconds) != 1) seconds = 0;
      pclose(p);
    }
    state.SetIterationTime(seconds);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file().size()));
}
BENCHMARK(BM_MidoParse)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// midicsv turning the same file into text (a whole process run, as a user
// runs it), in manual time.
void BM_MidicsvParse(benchmark::State& state) {
  file();
  if (std::system("command -v midicsv >/dev/null 2>&1") != 0) {
    state.SkipWithError("midicsv is not installed");
    return;
  }
  std::string cmd = std::string("/usr/bin/python3 -c \"import subprocess,time; t=time.perf_counter(); "
                                "subprocess.run(['midicsv','") + kPath +
                    "'],stdout=subprocess.DEVNULL,check=True); print(time.perf_counter()-t)\"";
  for (auto _ : state) {
    double seconds = 0;
    if (FILE* p = popen(cmd.c_str(), "r")) {
      if (std::fscanf(p, "%lf", &seconds) != 1) seconds = 0;
      pclose(p);
    }
    state.SetIterationTime(seconds);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file().size()));
}
BENCHMARK(BM_MidicsvParse)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace stepstaff
