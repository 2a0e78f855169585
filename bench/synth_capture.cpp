// A JACK client for bench/synth_jack.sh: records what stepstaff:out_l plays
// (float samples, from the frame given in the log) and what
// stepstaff:midi_out carries at the same time (each message with its frame),
// until SIGTERM.
//
//   synth_capture PREFIX     writes PREFIX.raw and PREFIX.log
#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

jack_client_t* client;
jack_port_t *audio_in, *midi_in;
jack_ringbuffer_t *audio_ring, *midi_ring;
std::atomic<bool> stop{false};
std::atomic<long> first_frame{-1}, gaps{0}, dropped{0};
jack_nframes_t expected = 0;

// Each period's first frame and where its samples begin in the file, so
// periods the server ran without this client are placed right.
struct Cycle {
  jack_nframes_t frame;
  uint64_t sample;
};
jack_ringbuffer_t* cycle_ring;
uint64_t samples_written = 0;

struct MidiRecord {
  jack_nframes_t frame;
  uint8_t size;
  uint8_t bytes[3];
};

int process(jack_nframes_t n, void*) {
  const jack_nframes_t start = jack_last_frame_time(client);
  if (first_frame < 0) first_frame = long(start);
  else if (start != expected) ++gaps;
  if (start != expected) {
    const Cycle c{start, samples_written};
    if (jack_ringbuffer_write_space(cycle_ring) >= sizeof c)
      jack_ringbuffer_write(cycle_ring, reinterpret_cast<const char*>(&c), sizeof c);
  }
  expected = start + n;
  samples_written += n;
  const auto* x = static_cast<const float*>(jack_port_get_buffer(audio_in, n));
  if (jack_ringbuffer_write_space(audio_ring) >= n * sizeof(float))
    jack_ringbuffer_write(audio_ring, reinterpret_cast<const char*>(x), n * sizeof(float));
  else
    ++dropped;
  void* buf = jack_port_get_buffer(midi_in, n);
  for (uint32_t i = 0, c = jack_midi_get_event_count(buf); i < c; ++i) {
    jack_midi_event_t ev;
    if (jack_midi_event_get(&ev, buf, i) != 0 || ev.size > 3) continue;
    MidiRecord r{start + ev.time, uint8_t(ev.size), {}};
    std::memcpy(r.bytes, ev.buffer, ev.size);
    if (jack_ringbuffer_write_space(midi_ring) >= sizeof r)
      jack_ringbuffer_write(midi_ring, reinterpret_cast<const char*>(&r), sizeof r);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: synth_capture PREFIX\n");
    return 2;
  }
  const std::string prefix = argv[1];
  jack_status_t st;
  client = jack_client_open("synthcap", JackNoStartServer, &st);
  if (!client) {
    std::fprintf(stderr, "synth_capture: no JACK server\n");
    return 1;
  }
  audio_in = jack_port_register(client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
  midi_in = jack_port_register(client, "midi", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  audio_ring = jack_ringbuffer_create(1 << 24);
  midi_ring = jack_ringbuffer_create(1 << 20);
  cycle_ring = jack_ringbuffer_create(1 << 16);
  jack_set_process_callback(client, process, nullptr);
  signal(SIGTERM, [](int) { stop = true; });
  signal(SIGINT, [](int) { stop = true; });
  if (jack_activate(client) != 0) return 1;
  std::FILE* raw = std::fopen((prefix + ".raw").c_str(), "wb");
  std::FILE* log = std::fopen((prefix + ".log").c_str(), "w");
  if (!raw || !log) return 1;
  std::fprintf(log, "rate %u period %u\n", jack_get_sample_rate(client), jack_get_buffer_size(client));
  std::printf("ready\n");
  std::fflush(stdout);
  // stepstaff may come later: its ports are connected to as they appear.
  bool audio_linked = false, midi_linked = false;
  auto link = [&] {
    if (!audio_linked) audio_linked = jack_connect(client, "stepstaff:out_l", "synthcap:in") == 0;
    if (!midi_linked) midi_linked = jack_connect(client, "stepstaff:midi_out", "synthcap:midi") == 0;
  };
  std::vector<char> chunk(1 << 16);
  auto drain = [&] {
    while (size_t got = jack_ringbuffer_read(audio_ring, chunk.data(), chunk.size())) std::fwrite(chunk.data(), 1, got, raw);
    Cycle c;
    while (jack_ringbuffer_read(cycle_ring, reinterpret_cast<char*>(&c), sizeof c) == sizeof c)
      std::fprintf(log, "cycle %u %llu\n", c.frame, static_cast<unsigned long long>(c.sample));
    MidiRecord r;
    while (jack_ringbuffer_read(midi_ring, reinterpret_cast<char*>(&r), sizeof r) == sizeof r) {
      std::fprintf(log, "midi %u", r.frame);
      for (int i = 0; i < r.size; ++i) std::fprintf(log, " %02X", r.bytes[i]);
      std::fprintf(log, "\n");
    }
  };
  while (!stop) {
    usleep(20000);
    link();
    drain();
  }
  jack_deactivate(client);
  drain();
  std::fprintf(log, "start %ld gaps %ld dropped %ld\n", first_frame.load(), gaps.load(), dropped.load());
  std::fclose(raw);
  std::fclose(log);
  jack_client_close(client);
  return 0;
}
