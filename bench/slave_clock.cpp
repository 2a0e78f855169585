// A JACK client for bench/slave_jack.sh: a MIDI clock master that sends
// Start and then timing clocks (steady at 120 beats a minute, then with
// jitter, then a tempo ramp) to stepstaff:midi_in at exact frames, and
// records what stepstaff:midi_out plays, each message with its frame. The
// master and the capture are two clients (slaveclock, slavecap), so the
// graph has no loop that the server would have to delay by a period.
//
//   slave_clock LOG GO_FILE STEADY_S JITTER_S JITTER_US RAMP_S RAMP_TO_BPM HOLD_S
//
// It prints "ready" once its ports exist, connects to stepstaff's as they
// appear, and starts the master a second after GO_FILE exists.
// LOG gets "rate", "period", "start FRAME", one "clock K SENT MEANT" a clock
// (the frame it went out at and the frame the master meant, unjittered),
// "stop FRAME", one "cycle FRAME NS" a period (its first frame and when the
// master's process began it, CLOCK_MONOTONIC) and one "midi FRAME BYTES" a
// captured message.
#include <jack/jack.h>
#include <jack/midiport.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

struct Event {
  uint64_t frame;  // from the server's frame 0
  uint8_t byte;
};

struct Capture {
  uint64_t frame;
  uint8_t size;
  uint8_t bytes[3];
};

jack_client_t *client, *cap_client;
jack_port_t *clock_out, *capture_in;
std::vector<Event> schedule;
std::atomic<size_t> next_event{0};
std::atomic<bool> go{false};
std::vector<Capture> captured(1 << 20);
std::atomic<size_t> captures{0};
// When each of the master's periods began on the monotonic clock, so the
// report can tell the server's own timing from the program's.
struct Cycle {
  uint64_t frame;
  int64_t ns;
};
std::vector<Cycle> cycles(1 << 20);
std::atomic<size_t> cycle_count{0};

int64_t monotonic_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}
std::atomic<uint64_t> period_start{0};  // the master's period, for the main thread

// Both clients see the server's one frame clock; each keeps it as 64 bits.
struct Frames {
  uint64_t base = 0;
  jack_nframes_t last = 0;
  bool have = false;
  uint64_t at(jack_nframes_t start) {
    base = have ? base + jack_nframes_t(start - last) : start;
    have = true;
    last = start;
    return base;
  }
};
Frames master_frames, capture_frames;

int play(jack_nframes_t n, void*) {
  const uint64_t frame_base = master_frames.at(jack_last_frame_time(client));
  period_start = frame_base;
  if (go && cycle_count < cycles.size()) {
    cycles[cycle_count] = {frame_base, monotonic_ns()};
    ++cycle_count;
  }
  void* out = jack_port_get_buffer(clock_out, n);
  jack_midi_clear_buffer(out);
  if (go) {
    for (size_t i = next_event; i < schedule.size() && schedule[i].frame < frame_base + n; i = ++next_event) {
      const uint64_t at = schedule[i].frame < frame_base ? 0 : schedule[i].frame - frame_base;
      jack_midi_event_write(out, jack_nframes_t(at), &schedule[i].byte, 1);
    }
  }
  return 0;
}

int capture(jack_nframes_t n, void*) {
  const uint64_t frame_base = capture_frames.at(jack_last_frame_time(cap_client));
  void* in = jack_port_get_buffer(capture_in, n);
  for (uint32_t i = 0, c = jack_midi_get_event_count(in); i < c; ++i) {
    jack_midi_event_t ev;
    if (jack_midi_event_get(&ev, in, i) != 0 || ev.size > 3) continue;
    const size_t k = captures;
    if (k >= captured.size()) break;
    captured[k] = {frame_base + ev.time, uint8_t(ev.size), {}};
    std::memcpy(captured[k].bytes, ev.buffer, ev.size);
    captures = k + 1;
  }
  return 0;
}

// The master's clocks, in seconds from Start: the time each is meant for.
std::vector<double> meant_clocks(double steady, double jitter, double ramp, double to_bpm, double hold) {
  std::vector<double> at;
  double t = 0;
  const double end = steady + jitter + ramp + hold;
  while (true) {
    double bpm = 120;
    const double ramp_from = steady + jitter;
    if (t >= ramp_from + ramp) bpm = to_bpm;
    else if (t > ramp_from) bpm = 120 + (to_bpm - 120) * (t - ramp_from) / ramp;
    t += 60.0 / bpm / 24;
    if (t > end) break;
    at.push_back(t);
  }
  return at;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 9) {
    std::fprintf(stderr, "usage: slave_clock LOG GO_FILE STEADY_S JITTER_S JITTER_US RAMP_S RAMP_TO_BPM HOLD_S\n");
    return 2;
  }
  const char* go_file = argv[2];
  const double steady = std::atof(argv[3]), jitter_s = std::atof(argv[4]), jitter_us = std::atof(argv[5]);
  const double ramp = std::atof(argv[6]), to_bpm = std::atof(argv[7]), hold = std::atof(argv[8]);
  jack_status_t st;
  client = jack_client_open("slaveclock", JackNoStartServer, &st);
  cap_client = jack_client_open("slavecap", JackNoStartServer, &st);
  if (!client || !cap_client) {
    std::fprintf(stderr, "slave_clock: no JACK server\n");
    return 1;
  }
  clock_out = jack_port_register(client, "clock_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  capture_in = jack_port_register(cap_client, "capture_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  jack_set_process_callback(client, play, nullptr);
  jack_set_process_callback(cap_client, capture, nullptr);
  if (jack_activate(client) != 0 || jack_activate(cap_client) != 0) return 1;
  std::printf("ready\n");
  std::fflush(stdout);
  // stepstaff connects to these ports by its settings; linking from here too
  // covers a program that came up first.
  while (access(go_file, F_OK) != 0) usleep(50000);
  jack_connect(client, "slaveclock:clock_out", "stepstaff:midi_in");
  jack_connect(cap_client, "stepstaff:midi_out", "slavecap:capture_in");
  const double rate = jack_get_sample_rate(client);

  const std::vector<double> meant = meant_clocks(steady, jitter_s, ramp, to_bpm, hold);
  std::mt19937 random(20);
  std::uniform_real_distribution<double> off(-jitter_us * 1e-6, jitter_us * 1e-6);
  usleep(500000);
  const uint64_t t0 = period_start + uint64_t(rate);  // Start a second from now
  schedule.push_back({t0, 0xFA});
  std::vector<uint64_t> sent;
  uint64_t last = t0;
  for (double t : meant) {
    const bool jittered = t > steady && t <= steady + jitter_s;
    uint64_t f = t0 + uint64_t(std::llround((t + (jittered ? off(random) : 0)) * rate));
    if (f <= last) f = last + 1;
    schedule.push_back({f, 0xF8});
    sent.push_back(f);
    last = f;
  }
  const uint64_t stop_at = last + uint64_t(rate * 0.5);
  schedule.push_back({stop_at, 0xFC});
  go = true;
  while (next_event < schedule.size()) usleep(100000);
  usleep(1500000);
  jack_deactivate(client);
  jack_deactivate(cap_client);

  std::FILE* log = std::fopen(argv[1], "w");
  if (!log) return 1;
  std::fprintf(log, "rate %.0f\nperiod %u\nstart %llu\n", rate, jack_get_buffer_size(client),
               static_cast<unsigned long long>(t0));
  for (size_t k = 0; k < sent.size(); ++k)
    std::fprintf(log, "clock %zu %llu %.3f\n", k + 1, static_cast<unsigned long long>(sent[k]),
                 double(t0) + meant[k] * rate);
  std::fprintf(log, "stop %llu\n", static_cast<unsigned long long>(stop_at));
  for (size_t i = 0; i < cycle_count; ++i)
    std::fprintf(log, "cycle %llu %lld\n", static_cast<unsigned long long>(cycles[i].frame),
                 static_cast<long long>(cycles[i].ns));
  for (size_t i = 0; i < captures; ++i) {
    std::fprintf(log, "midi %llu", static_cast<unsigned long long>(captured[i].frame));
    for (int b = 0; b < captured[i].size; ++b) std::fprintf(log, " %02X", captured[i].bytes[b]);
    std::fprintf(log, "\n");
  }
  std::fclose(log);
  jack_client_close(client);
  jack_client_close(cap_client);
  return 0;
}
