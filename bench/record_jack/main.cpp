// Records from the JACK board with the program's own record command, on the
// real timer thread, for the time given, then writes the records it made.
// bench/record_jack.sh plays the rhythm into it and reports.
//
//   record_jack_bench --division D --seconds S --out FILE
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "bench_machine.h"
#include "midi/midi_driver.h"
#include "midi/realtime_record.h"
#include "midi/recording_state.h"
#include "platform/keyboard.h"
#include "score/step_entry.h"
#include "song/record.h"
#include "song/song_info.h"
#include "song/track.h"

using namespace stepstaff;

namespace {

int fail(const std::string& why) {
  std::fprintf(stderr, "record_jack_bench: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  int division = 480;
  double seconds = 20;
  std::string out_path;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string k = argv[i], v = argv[i + 1];
    if (k == "--division") division = std::atoi(v.c_str());
    else if (k == "--seconds") seconds = std::atof(v.c_str());
    else if (k == "--out") out_path = v;
    else return fail("unknown option " + k);
  }
  if (out_path.empty() || division <= 0) return fail("usage: record_jack_bench --division D --seconds S --out FILE");

  const auto calls = static_cast<size_t>((seconds + 5) * division * 2 * 4 + 10000);
  auto machine = std::make_unique<bench::BenchMachine>(calls);
  bench::BenchMachine* m = machine.get();
  platform::install_machine(std::move(machine));
  if (!init_song_block(kDefaultSongBlock)) return fail("no memory for the song");
  init_buffer();
  reset_song_info();
  Division = division;
  Tempo = 500000;  // 120 beats per minute
  Beat = 24;
  Metro = 1;
  Throu = -2;
  MIDI_IF = 2;
  set_port_table(2);
  if (set_midi_boad() != 0) return fail("the MIDI board did not open: " + midi_message());
  SET_MIDI_INT();
  std::printf("ready\n");
  std::fflush(stdout);

  // The record key, pressed again when the time is up.
  std::thread stopper([m, seconds] {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    platform::keyboard().press(platform::scan::kF9, m->now_us());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    platform::keyboard().release(platform::scan::kF9, m->now_us());
  });
  midi_realtime();
  stopper.join();

  std::ofstream out(out_path);
  out << "division " << Division << "\ntempo " << Tempo.load() << "\nlost " << Ring_lost.load() << "\n";
  out << "timer_realtime " << m->recording_timer().realtime() << "\n";
  out << "timer_skipped " << m->recording_timer().skipped_periods() << "\n";
  for (uint8_t* r = get_topcurd(0); *r != kEndOfTrack; r = inc_curd(r))
    out << "rec " << int(r[0]) << " " << int(r[1]) << " " << gt_of(r) << " " << st_of(r) << "\n";
  out.close();
  end_midi_boad();
  std::printf("done\n");
  return out ? 0 : fail("cannot write " + out_path);
}
