// The two reference players beside the program: one JACK client that plays
// a schedule on two MIDI output ports, "exact" writing each event at its
// own frame and "period_start" writing it at the start of the first period
// that begins after it is due (a player that looks once a period). The
// schedule starts LEAD_MS after the client is running; its start on JACK's
// microsecond clock is written to OUT when the program is stopped.
//
//   playback_reference SCHEDULE OUT LEAD_MS
// SCHEDULE: one event a line, "microseconds-from-start byte byte byte" (hex).
#include <jack/jack.h>
#include <jack/midiport.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

struct Event {
  uint64_t at_us;
  uint8_t bytes[3];
  uint8_t size;
};

std::vector<Event> Song;
jack_client_t* Client = nullptr;
jack_port_t* Exact = nullptr;
jack_port_t* Period_start = nullptr;
std::atomic<uint64_t> Origin_us{0};
size_t Next_exact = 0, Next_start = 0;
std::atomic<size_t> Late_exact{0};
volatile sig_atomic_t Stop = 0;

int process(jack_nframes_t n, void*) {
  void* exact = jack_port_get_buffer(Exact, n);
  void* at_start = jack_port_get_buffer(Period_start, n);
  jack_midi_clear_buffer(exact);
  jack_midi_clear_buffer(at_start);
  const uint64_t origin = Origin_us.load();
  jack_nframes_t first;
  jack_time_t start, next;
  float period;
  if (!origin || jack_get_cycle_times(Client, &first, &start, &next, &period) != 0 || next <= start) return 0;
  // Each event at its own frame within the period that holds its time.
  jack_nframes_t last = 0;
  while (Next_exact < Song.size() && origin + Song[Next_exact].at_us < next) {
    const Event& e = Song[Next_exact++];
    const double off = (static_cast<double>(origin + e.at_us) - static_cast<double>(start)) * n /
                       static_cast<double>(next - start);
    jack_nframes_t at = off < 0 ? 0 : static_cast<jack_nframes_t>(std::lround(off));
    if (off < 0) ++Late_exact;
    at = std::min<jack_nframes_t>(std::max(at, last), n - 1);
    jack_midi_event_write(exact, at, e.bytes, e.size);
    last = at;
  }
  // Everything due by the period's start, at its first frame.
  while (Next_start < Song.size() && origin + Song[Next_start].at_us <= start) {
    const Event& e = Song[Next_start++];
    jack_midi_event_write(at_start, 0, e.bytes, e.size);
  }
  return 0;
}

bool read_song(const char* path) {
  FILE* f = std::fopen(path, "r");
  if (!f) return false;
  unsigned long long at;
  char line[128];
  while (std::fgets(line, sizeof line, f)) {
    unsigned b[3];
    const int got = std::sscanf(line, "%llu %x %x %x", &at, &b[0], &b[1], &b[2]);
    if (got < 2) continue;
    Event e{at, {static_cast<uint8_t>(b[0]), static_cast<uint8_t>(got > 2 ? b[1] : 0),
                 static_cast<uint8_t>(got > 3 ? b[2] : 0)},
            static_cast<uint8_t>(got - 1)};
    Song.push_back(e);
  }
  std::fclose(f);
  std::stable_sort(Song.begin(), Song.end(), [](const Event& a, const Event& b) { return a.at_us < b.at_us; });
  return !Song.empty();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: playback_reference SCHEDULE OUT LEAD_MS\n");
    return 2;
  }
  if (!read_song(argv[1])) {
    std::fprintf(stderr, "playback_reference: no events in %s\n", argv[1]);
    return 1;
  }
  jack_status_t status;
  Client = jack_client_open("playback_reference", JackNoStartServer, &status);
  if (!Client) {
    std::fprintf(stderr, "playback_reference: no JACK server (status %d)\n", status);
    return 1;
  }
  Exact = jack_port_register(Client, "exact", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  Period_start = jack_port_register(Client, "period_start", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  jack_set_process_callback(Client, process, nullptr);
  signal(SIGINT, [](int) { Stop = 1; });
  signal(SIGTERM, [](int) { Stop = 1; });
  if (!Exact || !Period_start || jack_activate(Client) != 0) return 1;
  std::printf("ready\n");
  std::fflush(stdout);
  // Started by the first line on standard input, so that the caller can
  // connect the ports first.
  char go[16];
  if (!std::fgets(go, sizeof go, stdin)) return 1;
  Origin_us = jack_get_time() + static_cast<uint64_t>(std::atoll(argv[3])) * 1000;
  while (!Stop) usleep(20000);
  jack_deactivate(Client);
  FILE* f = std::fopen(argv[2], "w");
  if (!f) return 1;
  std::fprintf(f, "origin_us %llu\nevents %zu\nplayed_exact %zu\nplayed_period_start %zu\nlate_exact %zu\n",
               static_cast<unsigned long long>(Origin_us.load()), Song.size(), Next_exact, Next_start,
               Late_exact.load());
  std::fclose(f);
  jack_client_close(Client);
  return 0;
}
