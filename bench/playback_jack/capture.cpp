// The benchmark's ear: a JACK client with one MIDI input port per name on
// its command line. Every event is kept with its frame on the server's
// clock and that frame's time; every period's first frame and start time
// too, so the run's frame clock can be set against the system clock. All is
// written to OUT when the program is stopped (SIGINT or SIGTERM).
//
//   playback_capture OUT PORT...
#include <jack/jack.h>
#include <jack/midiport.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Event {
  uint32_t port, frame;
  uint64_t usecs;
  uint8_t size, bytes[3];
};
struct Cycle {
  uint32_t frame;
  uint64_t usecs;
};

constexpr size_t kMaxEvents = 1 << 21;
std::vector<jack_port_t*> Ports;
std::vector<Event> Events(kMaxEvents);
Cycle First{}, Last{};  // read once the client is deactivated
std::atomic<size_t> Event_count{0}, Cycle_count{0}, Too_long{0}, Xruns{0};
jack_client_t* Client = nullptr;
volatile sig_atomic_t Stop = 0;

int process(jack_nframes_t n, void*) {
  jack_nframes_t first;
  jack_time_t start, next;
  float period;
  if (jack_get_cycle_times(Client, &first, &start, &next, &period) != 0) return 0;
  if (Cycle_count++ == 0) First = {first, start};
  Last = {first, start};
  for (uint32_t p = 0; p < Ports.size(); ++p) {
    void* buf = jack_port_get_buffer(Ports[p], n);
    for (uint32_t i = 0, count = jack_midi_get_event_count(buf); i < count; ++i) {
      jack_midi_event_t ev;
      if (jack_midi_event_get(&ev, buf, i) != 0) continue;
      if (ev.size > 3) {
        ++Too_long;
        continue;
      }
      size_t e = Event_count.load();
      if (e == kMaxEvents) return 0;
      Event& x = Events[e];
      x.port = p;
      x.frame = first + ev.time;
      x.usecs = jack_frames_to_time(Client, x.frame);
      x.size = static_cast<uint8_t>(ev.size);
      std::memcpy(x.bytes, ev.buffer, ev.size);
      Event_count = e + 1;
    }
  }
  return 0;
}

int64_t clock_offset_us() {  // JACK's microsecond clock minus CLOCK_MONOTONIC
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const int64_t mono = int64_t{ts.tv_sec} * 1'000'000 + ts.tv_nsec / 1000;
  return static_cast<int64_t>(jack_get_time()) - mono;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: playback_capture OUT PORT...\n");
    return 2;
  }
  jack_status_t status;
  Client = jack_client_open("playback_capture", JackNoStartServer, &status);
  if (!Client) {
    std::fprintf(stderr, "playback_capture: no JACK server (status %d)\n", status);
    return 1;
  }
  for (int i = 2; i < argc; ++i)
    Ports.push_back(jack_port_register(Client, argv[i], JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0));
  jack_set_process_callback(Client, process, nullptr);
  jack_set_xrun_callback(Client, [](void*) { ++Xruns; return 0; }, nullptr);
  signal(SIGINT, [](int) { Stop = 1; });
  signal(SIGTERM, [](int) { Stop = 1; });
  if (jack_activate(Client) != 0) return 1;
  const int64_t offset_start = clock_offset_us();
  std::printf("ready\n");
  std::fflush(stdout);
  while (!Stop) usleep(20000);
  jack_deactivate(Client);
  const int64_t offset_end = clock_offset_us();
  FILE* f = std::fopen(argv[1], "w");
  if (!f) return 1;
  std::fprintf(f, "rate %u\nperiod %u\nclock_offset_us %lld %lld\ntoo_long %zu\nxruns %zu\n",
               jack_get_sample_rate(Client), jack_get_buffer_size(Client), static_cast<long long>(offset_start),
               static_cast<long long>(offset_end), Too_long.load(), Xruns.load());
  for (int i = 2; i < argc; ++i) std::fprintf(f, "port %d %s\n", i - 2, argv[i]);
  if (const size_t cycles = Cycle_count.load(); cycles > 0)
    std::fprintf(f, "cycles %zu first %u %llu last %u %llu\n", cycles, First.frame,
                 static_cast<unsigned long long>(First.usecs), Last.frame,
                 static_cast<unsigned long long>(Last.usecs));
  for (size_t i = 0, n = Event_count.load(); i < n; ++i) {
    const Event& e = Events[i];
    std::fprintf(f, "ev %u %u %llu", e.port, e.frame, static_cast<unsigned long long>(e.usecs));
    for (int b = 0; b < e.size; ++b) std::fprintf(f, " %02x", e.bytes[b]);
    std::fputc('\n', f);
  }
  std::fclose(f);
  jack_client_close(Client);
  return 0;
}
