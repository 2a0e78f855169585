// Plays a generated dense song with the program's own playback engine, on
// the real timer thread, into the JACK board, for an outside client to
// capture. Writes what the capture is to be judged against: the ideal
// schedule of the song, the clock markers, the timer's wake-up lateness and
// the process's CPU use. bench/playback_jack.sh runs it and reports.
//
//   playback_jack_bench --capture PORT --out FILE --cycles FILE [--seconds S] [--idle S]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "bench_machine.h"
#include "dense_song.h"
#include "jack_probe.h"
#include "midi/midi_driver.h"
#include "midi/playback.h"
#include "midi/playback_state.h"
#include "platform/irq.h"
#include "song/track.h"
#include "timer_report.h"

using namespace stepstaff;
using namespace stepstaff::bench;

namespace {

struct Options {
  std::string capture, out, cycles;
  double seconds = 20, idle = 5;
};

bool parse(int argc, char** argv, Options* o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string k = argv[i], v = argv[i + 1];
    if (k == "--capture") o->capture = v;
    else if (k == "--out") o->out = v;
    else if (k == "--cycles") o->cycles = v;
    else if (k == "--seconds") o->seconds = std::atof(v.c_str());
    else if (k == "--idle") o->idle = std::atof(v.c_str());
    else return false;
  }
  return !o->capture.empty() && !o->out.empty() && !o->cycles.empty() && o->seconds > 0 && o->idle >= 0 && argc % 2 == 1;
}

// User plus system CPU time of this process, in seconds (/proc/self/stat).
double cpu_seconds() {
  std::ifstream f("/proc/self/stat");
  std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  size_t p = s.rfind(')');
  if (p == std::string::npos) return 0;
  unsigned long utime = 0, stime = 0;
  // Fields after the name: state is field 3, utime 14, stime 15.
  std::sscanf(s.c_str() + p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime);
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double wall_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int fail(const std::string& why) {
  std::fprintf(stderr, "playback_jack_bench: %s\n", why.c_str());
  return 1;
}

void sleep_until_wall(double end) {
  while (wall_seconds() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

void play_song() {
  for (int ch = 0; ch < 16; ++ch) Play[ch].pointer = get_topcurd(ch);
  play(1);
  AUTOPLAYF = 1;
}

bool song_ended() {
  platform::IrqGuard g;
  for (const PlayTrack& p : Play)
    if (p.pointer) return false;
  return true;
}

void stop_song() {
  end_play();
  AUTOPLAYF = 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (!parse(argc, argv, &opt))
    return fail("usage: playback_jack_bench --capture PORT --out FILE --cycles FILE [--seconds S] [--idle S]");

  DenseSong song;
  std::string error;
  if (!make_dense_song(opt.seconds, 20261220, &song, &error)) return fail(error);
  const double play_seconds = song.ticks * tick_ns() / 1e9;

  // One handler call a tick, and some to spare for the tail of the song.
  auto machine = std::make_unique<BenchMachine>(song.ticks + 100000);
  BenchMachine* m = machine.get();
  platform::install_machine(std::move(machine));
  MIDI_IF = 2;
  set_port_table(2);
  if (set_midi_boad() != 0) return fail("the MIDI board did not open: " + midi_message());

  JackProbe probe;
  // Periods of 16 frames or more at 48 kHz, over the whole run.
  const auto max_cycles = static_cast<size_t>((opt.idle + play_seconds + 10) * 3000);
  if (!probe.open("playback-bench-probe", opt.capture, max_cycles, &error)) return fail(error);
  const int64_t offset_before = probe.clock_offset_us();
  const std::string out_port = probe.find_port("^stepstaff[^:]*:midi_out$");
  if (out_port.empty()) return fail("the board's JACK output port is not there");
  std::printf("ready %s\n", out_port.c_str());
  std::fflush(stdout);
  const double give_up = wall_seconds() + 20;
  while (!probe.connected(out_port, opt.capture)) {
    if (wall_seconds() > give_up) return fail(out_port + " was not connected to " + opt.capture);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

  // About 50 markers a second tie the capture's count of frames to the
  // server's, however many periods the capture misses.
  probe.start_markers(std::max(1, static_cast<int>(probe.sample_rate() / 50 / probe.period())));
  // Idle: the board open, nothing playing.
  double c0 = cpu_seconds(), w0 = wall_seconds();
  sleep_until_wall(w0 + opt.idle);
  double c1 = cpu_seconds(), w1 = wall_seconds();

  play_song();
  sleep_until_wall(w1 + play_seconds + 0.5);
  double c2 = cpu_seconds(), w2 = wall_seconds();
  // A song that fell behind (periods the timer skipped) is let finish: every
  // track ends by itself ten beats after its last record.
  while (!song_ended() && wall_seconds() < w1 + play_seconds + 60)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  stop_song();
  // The last periods' output is on its way (a server that fell behind holds
  // more); markers after it close the capture.
  sleep_until_wall(wall_seconds() + 2.0);
  probe.stop_markers();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));

  RecordingTimer& timer = m->recording_timer();
  const int64_t origin = timer.origin_ns();
  std::ofstream out(opt.out);
  out.precision(12);
  out << "# playback_jack_bench: ideal schedule, clock markers, timer and CPU figures\n";
  out << "sample_rate " << probe.sample_rate() << "\nperiod " << probe.period() << "\n";
  out << "division " << kDenseDivision << "\ntempo " << kDenseTempo << "\ntick_ns " << tick_ns() << "\n";
  out << "song_ticks " << song.ticks << "\nsong_seconds " << play_seconds << "\nsong_bytes " << song.bytes << "\n";
  out << "origin_ns " << origin << "\norigin_frame " << probe.frame_at(origin) << "\n";
  out << "clock_offset_us " << offset_before << "\nclock_offset_end_us " << probe.clock_offset_us() << "\n";
  out << "out_port " << out_port << "\n";
  out << "idle_cpu_percent " << 100 * (c1 - c0) / (w1 - w0) << "\n";
  out << "play_cpu_percent " << 100 * (c2 - c1) / (w2 - w1) << "\n";
  write_timer_report(out, timer);
  std::vector<uint32_t> markers = probe.markers();
  for (size_t i = 0; i < markers.size(); ++i) out << "marker " << i << " " << markers[i] << "\n";
  for (const ExpectedEvent& e : song.events)
    out << "ev " << e.tick << " " << int(e.status) << " " << int(e.data1) << " " << int(e.data2) << "\n";
  out.close();
  if (!out) return fail("cannot write " + opt.out);

  probe.close();
  std::ofstream cyc(opt.cycles);
  cyc << "# frames start_us next_us: each period as the server's clock model gave it\n";
  for (const JackProbe::Cycle& c : probe.cycles()) cyc << c.frames << " " << c.start_us << " " << c.next_us << "\n";
  cyc.close();
  if (!cyc) return fail("cannot write " + opt.cycles);
  end_midi_boad();
  std::printf("done %zu events, %zu timer calls\n", song.events.size(), timer.calls());
  return 0;
}
