// An outside JACK client for the recording benchmark: plays a known rhythm
// at 120 beats per minute into the program's MIDI input, each event at an
// exact frame, and captures what the program sends back (the metronome)
// with the frame each message arrived in. Writes both to a log:
//
//   played FRAME STATUS NOTE VELOCITY MICROSECONDS
//   heard FRAME STATUS NOTE VELOCITY MICROSECONDS
//
// The microseconds are the frame's time on the server's clock: a dummy
// server's frames drift from real time when it cannot keep up, and the
// program measures in real time.
//
//   rhythm_player TO_PORT FROM_PORT CYCLES LEAD_SECONDS LOG
//
// One cycle is four bars: quarters, sixteenths, two chords, a legato run.
#include <jack/jack.h>
#include <jack/midiport.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Ev {
  int64_t frame;  // from the start of the rhythm
  uint8_t status, note, velocity;
  int64_t us = 0;  // the frame's time on the server's clock, once played or heard
};

// Two clients, so the graph runs player, program, capture in that order
// within each period, with no loop through the program for the server to cut.
jack_client_t* client = nullptr;
jack_client_t* capture = nullptr;
jack_port_t *out_port = nullptr, *in_port = nullptr;
std::vector<Ev> rhythm;
std::atomic<size_t> next_ev{0};
std::atomic<bool> started{false};
int64_t start_frame = 0;
int64_t lead_frames = 0;
std::vector<Ev> heard;  // preallocated; the callback only appends
std::atomic<size_t> heard_count{0};

void add_note(int64_t on, int64_t off, uint8_t note, uint8_t velocity) {
  rhythm.push_back({on, 0x90, note, velocity});
  rhythm.push_back({off, 0x80, note, 0});
}

void build(int cycles, int64_t quarter) {
  const int64_t bar = 4 * quarter, eighth = quarter / 2, sixteenth = quarter / 4;
  for (int c = 0; c < cycles; ++c) {
    const int64_t t = c * 4 * bar;
    for (int q = 0; q < 4; ++q) add_note(t + q * quarter, t + q * quarter + 3 * quarter / 4, 60, 100);
    for (int s = 0; s < 16; ++s) add_note(t + bar + s * sixteenth, t + bar + s * sixteenth + sixteenth / 2, 62, 90);
    for (uint8_t n : {60, 64, 67}) add_note(t + 2 * bar, t + 2 * bar + 2 * quarter - sixteenth, n, 80);
    for (uint8_t n : {62, 65, 69}) add_note(t + 2 * bar + 2 * quarter, t + 3 * bar - sixteenth, n, 80);
    for (int e = 0; e < 8; ++e)
      add_note(t + 3 * bar + e * eighth, t + 3 * bar + e * eighth + 3 * eighth / 2, uint8_t(65 + e), 70);
  }
  // In time order; at one frame the releases first, then the notes in the
  // order they were added.
  std::stable_sort(rhythm.begin(), rhythm.end(), [](const Ev& a, const Ev& b) {
    if (a.frame != b.frame) return a.frame < b.frame;
    return a.status == 0x80 && b.status == 0x90;
  });
}

int take(jack_nframes_t frames, void*) {
  const int64_t now = jack_last_frame_time(capture);
  void* in = jack_port_get_buffer(in_port, frames);
  const uint32_t n = jack_midi_get_event_count(in);
  for (uint32_t i = 0; i < n; ++i) {
    jack_midi_event_t ev;
    if (jack_midi_event_get(&ev, in, i) != 0 || ev.size < 1) continue;
    const size_t k = heard_count.load();
    if (k >= heard.size()) break;
    const int64_t f = now + ev.time;
    heard[k] = {f, ev.buffer[0], ev.size > 1 ? ev.buffer[1] : uint8_t(0), ev.size > 2 ? ev.buffer[2] : uint8_t(0),
                static_cast<int64_t>(jack_frames_to_time(capture, static_cast<jack_nframes_t>(f)))};
    heard_count.store(k + 1);
  }
  return 0;
}

int process(jack_nframes_t frames, void*) {
  const int64_t now = jack_last_frame_time(client);
  void* out = jack_port_get_buffer(out_port, frames);
  jack_midi_clear_buffer(out);
  if (!started.load()) {
    start_frame = now + lead_frames;
    started.store(true);
  }
  size_t i = next_ev.load();
  while (i < rhythm.size()) {
    const int64_t at = start_frame + rhythm[i].frame - now;
    if (at >= static_cast<int64_t>(frames)) break;
    const uint8_t msg[3] = {rhythm[i].status, rhythm[i].note, rhythm[i].velocity};
    const int64_t offset = std::max<int64_t>(at, 0);
    jack_midi_event_write(out, static_cast<jack_nframes_t>(offset), msg, 3);
    rhythm[i].us = static_cast<int64_t>(jack_frames_to_time(client, static_cast<jack_nframes_t>(now + offset)));
    ++i;
  }
  next_ev.store(i);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: rhythm_player TO_PORT FROM_PORT CYCLES LEAD_SECONDS LOG\n");
    return 2;
  }
  jack_status_t status;
  client = jack_client_open("rhythm", JackNoStartServer, &status);
  capture = jack_client_open("clicks", JackNoStartServer, &status);
  if (!client || !capture) return std::fprintf(stderr, "rhythm_player: no JACK server\n"), 1;
  const int64_t rate = jack_get_sample_rate(client);
  build(std::atoi(argv[3]), rate / 2);  // 120 beats per minute
  lead_frames = static_cast<int64_t>(std::atof(argv[4]) * rate);
  heard.resize(200000);
  out_port = jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  in_port = jack_port_register(capture, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  jack_set_process_callback(client, process, nullptr);
  jack_set_process_callback(capture, take, nullptr);
  if (jack_activate(client) != 0 || jack_activate(capture) != 0) return std::fprintf(stderr, "rhythm_player: cannot activate\n"), 1;
  if (jack_connect(client, jack_port_name(out_port), argv[1]) != 0 ||
      jack_connect(client, argv[2], jack_port_name(in_port)) != 0)
    return std::fprintf(stderr, "rhythm_player: cannot connect to %s / %s\n", argv[1], argv[2]), 1;
  while (next_ev.load() < rhythm.size()) usleep(20000);
  sleep(3);  // the last clicks come back
  jack_deactivate(client);
  jack_deactivate(capture);
  FILE* log = std::fopen(argv[5], "w");
  if (!log) return 1;
  std::fprintf(log, "rate %lld\nperiod %u\n", static_cast<long long>(rate), jack_get_buffer_size(client));
  for (const Ev& e : rhythm)
    std::fprintf(log, "played %lld %d %d %d %lld\n", static_cast<long long>(start_frame + e.frame), e.status, e.note,
                 e.velocity, static_cast<long long>(e.us));
  for (size_t k = 0; k < heard_count.load(); ++k)
    std::fprintf(log, "heard %lld %d %d %d %lld\n", static_cast<long long>(heard[k].frame), heard[k].status,
                 heard[k].note, heard[k].velocity, static_cast<long long>(heard[k].us));
  std::fclose(log);
  jack_client_close(client);
  jack_client_close(capture);
  return 0;
}
