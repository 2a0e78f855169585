// Plays chords into a JACK MIDI port for the step-entry latency benchmark:
// each chord's note-ons, a hold, then its note-offs, all of one message kind
// in one period. The moment a period's events are written is stamped on
// CLOCK_MONOTONIC and printed ("on I NS", "off I NS"), so it can be matched
// with the window's pixel changes that bench/x_damage_watch.cpp stamps.
//
// Halfway to the next chord the note-offs go again ("again I NS"): a JACK
// server without real-time drops a period's MIDI when a client runs late, and
// a lost release would leave the chord open for the rest of the run. A
// release of a key that is not held changes nothing.
//
// The server's xruns seen by this client are printed at the end ("xrun NS"),
// so a chord that never showed can be set beside them.
//
//   jack_chord_sender TARGET_PORT COUNT INTERVAL_MS HOLD_MS
//
// Built by bench/step_entry_latency.sh (g++ ... $(pkg-config --cflags --libs jack)).
#include <jack/jack.h>
#include <jack/midiport.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

constexpr int kChordNotes = 3;

jack_port_t* out_port = nullptr;

// The chord the process callback writes next (0: nothing waits); the
// callback stamps it and hands the stamp back.
std::atomic<int> pending_kind{0};  // 1 note-ons, 2 note-offs
uint8_t pending_notes[kChordNotes];
std::atomic<int64_t> written_ns{0};

constexpr int kMaxXruns = 4096;
int64_t xrun_ns[kMaxXruns];
std::atomic<int> xruns{0};

int64_t monotonic_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

int process(jack_nframes_t frames, void*) {
  void* buf = jack_port_get_buffer(out_port, frames);
  jack_midi_clear_buffer(buf);
  const int kind = pending_kind.load(std::memory_order_acquire);
  if (kind == 0) return 0;
  for (uint8_t note : pending_notes) {
    const uint8_t msg[3] = {static_cast<uint8_t>(kind == 1 ? 0x90 : 0x80), note, static_cast<uint8_t>(kind == 1 ? 100 : 64)};
    jack_midi_event_write(buf, 0, msg, sizeof msg);
  }
  written_ns.store(monotonic_ns(), std::memory_order_release);
  pending_kind.store(0, std::memory_order_release);
  return 0;
}

int on_xrun(void*) {
  const int n = xruns.load();
  if (n < kMaxXruns) xrun_ns[n] = monotonic_ns();
  xruns.store(n + 1);
  return 0;
}

// Hands a chord to the process callback and waits until it is written.
int64_t play(int kind, int root) {
  const int steps[kChordNotes] = {0, 4, 7};
  for (int i = 0; i < kChordNotes; ++i) pending_notes[i] = static_cast<uint8_t>(root + steps[i]);
  written_ns.store(0);
  pending_kind.store(kind, std::memory_order_release);
  while (pending_kind.load(std::memory_order_acquire) != 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
  return written_ns.load(std::memory_order_acquire);
}

void sleep_until_ns(int64_t t) {
  timespec ts{static_cast<time_t>(t / 1'000'000'000), static_cast<long>(t % 1'000'000'000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s TARGET_PORT COUNT INTERVAL_MS HOLD_MS\n", argv[0]);
    return 2;
  }
  const char* target = argv[1];
  const int count = std::atoi(argv[2]);
  const int64_t interval_ns = std::atoll(argv[3]) * 1'000'000;
  const int64_t hold_ns = std::atoll(argv[4]) * 1'000'000;
  jack_status_t status{};
  jack_client_t* client = jack_client_open("chord_sender", JackNoStartServer, &status);
  if (!client) {
    std::fprintf(stderr, "jack_chord_sender: no JACK server (status %d)\n", static_cast<int>(status));
    return 1;
  }
  out_port = jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  jack_set_process_callback(client, process, nullptr);
  jack_set_xrun_callback(client, on_xrun, nullptr);
  if (!out_port || jack_activate(client) != 0) {
    std::fprintf(stderr, "jack_chord_sender: cannot activate\n");
    return 1;
  }
  const int rc = jack_connect(client, jack_port_name(out_port), target);
  if (rc != 0 && rc != EEXIST) {
    std::fprintf(stderr, "jack_chord_sender: cannot connect to %s\n", target);
    return 1;
  }
  std::fprintf(stderr, "jack_chord_sender: period %u frames at %u Hz\n", jack_get_buffer_size(client),
               jack_get_sample_rate(client));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the connection settles
  int64_t next = monotonic_ns();
  for (int i = 0; i < count; ++i) {
    const int root = 48 + (i * 5) % 24;  // triads from C3 up to B4, on the staff
    sleep_until_ns(next);
    std::printf("on %d %lld\n", i, static_cast<long long>(play(1, root)));
    sleep_until_ns(next + hold_ns);
    std::printf("off %d %lld\n", i, static_cast<long long>(play(2, root)));
    sleep_until_ns(next + (hold_ns + interval_ns) / 2);
    std::printf("again %d %lld\n", i, static_cast<long long>(play(2, root)));
    std::fflush(stdout);
    next += interval_ns;
  }
  jack_client_close(client);
  const int n = xruns.load();
  for (int i = 0; i < n && i < kMaxXruns; ++i) std::printf("xrun %lld\n", static_cast<long long>(xrun_ns[i]));
  std::fprintf(stderr, "jack_chord_sender: %d xruns\n", n);
  return 0;
}
