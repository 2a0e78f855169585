#include "jack_probe.h"

#include <jack/midiport.h>
#include <time.h>

namespace stepstaff::bench {

namespace {
int64_t monotonic_us() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1'000'000 + ts.tv_nsec / 1000;
}
}  // namespace

JackProbe::~JackProbe() { close(); }

bool JackProbe::open(const std::string& name, const std::string& capture_port, size_t max_cycles,
                     std::string* error) {
  cycles_.reserve(max_cycles);  // the process thread must not allocate
  jack_status_t status{};
  client_ = jack_client_open(name.c_str(), JackNoStartServer, &status);
  if (!client_) {
    *error = "the probe client could not join the JACK server (status " + std::to_string(status) + ")";
    return false;
  }
  port_ = jack_port_register(client_, "marker", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  jack_set_process_callback(client_, process, this);
  if (!port_ || jack_activate(client_) != 0) {
    *error = "the probe's port could not be made";
    close();
    return false;
  }
  if (jack_connect(client_, jack_port_name(port_), capture_port.c_str()) != 0) {
    *error = "the probe could not connect to " + capture_port;
    close();
    return false;
  }
  return true;
}

void JackProbe::close() {
  if (!client_) return;
  jack_deactivate(client_);
  jack_client_close(client_);
  client_ = nullptr;
  port_ = nullptr;
}

uint32_t JackProbe::sample_rate() const { return jack_get_sample_rate(client_); }
uint32_t JackProbe::period() const { return jack_get_buffer_size(client_); }

std::string JackProbe::find_port(const std::string& pattern) const {
  std::string found;
  if (const char** names = jack_get_ports(client_, pattern.c_str(), JACK_DEFAULT_MIDI_TYPE, 0)) {
    if (names[0]) found = names[0];
    jack_free(names);
  }
  return found;
}

bool JackProbe::connected(const std::string& from, const std::string& to) const {
  jack_port_t* p = jack_port_by_name(client_, from.c_str());
  return p && jack_port_connected_to(p, to.c_str());
}

int64_t JackProbe::clock_offset_us() const {
  // The smallest bracket of several tries bounds the reading best.
  int64_t best_span = INT64_MAX, offset = 0;
  for (int i = 0; i < 20; ++i) {
    int64_t a = monotonic_us();
    int64_t j = static_cast<int64_t>(jack_get_time());
    int64_t b = monotonic_us();
    if (b - a < best_span) best_span = b - a, offset = j - (a + b) / 2;
  }
  return offset;
}

uint32_t JackProbe::frame_at(int64_t monotonic_ns) const {
  auto t = static_cast<jack_time_t>(monotonic_ns / 1000 + clock_offset_us());
  return jack_time_to_frames(client_, t);
}

void JackProbe::start_markers(int every_periods) {
  every_ = every_periods < 1 ? 1 : every_periods;
  marking_ = true;
}

std::vector<uint32_t> JackProbe::markers() const {
  int n = written_.load();
  return std::vector<uint32_t>(frames_.begin(), frames_.begin() + n);
}

int JackProbe::process(jack_nframes_t frames, void* arg) {
  auto* self = static_cast<JackProbe*>(arg);
  void* buf = jack_port_get_buffer(self->port_, frames);
  jack_midi_clear_buffer(buf);
  jack_nframes_t current = 0;
  jack_time_t start = 0, next_start = 0;
  float period_us = 0;
  if (self->cycles_.size() < self->cycles_.capacity() &&
      jack_get_cycle_times(self->client_, &current, &start, &next_start, &period_us) == 0)
    self->cycles_.push_back({current, start, next_start});
  int next = self->written_.load();
  if (self->marking_ && self->periods_++ % static_cast<uint64_t>(self->every_.load()) == 0 && next < kMaxMarkers) {
    if (jack_midi_data_t* d = jack_midi_event_reserve(buf, 0, 6)) {
      const jack_midi_data_t msg[6] = {0xF0, 0x7D, jack_midi_data_t((next >> 14) & 0x7F),
                                       jack_midi_data_t((next >> 7) & 0x7F), jack_midi_data_t(next & 0x7F), 0xF7};
      for (int i = 0; i < 6; ++i) d[i] = msg[i];
      self->frames_[next] = jack_last_frame_time(self->client_);
      self->written_.store(next + 1);
    }
  }
  return 0;
}

}  // namespace stepstaff::bench
