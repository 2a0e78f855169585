#include "platform/jack_midi.h"

#include <jack/midiport.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/host_midi_ports.h"
#include "platform/jack_cycle.h"
#include "platform/jack_out_queue.h"
#include "platform/sound_news.h"
#include "platform/timer_thread.h"

namespace stepstaff::platform {

namespace {
constexpr size_t kRingBytes = 1 << 18;

// One received message: when it arrived on JACK's clock, and its length.
struct InHeader {
  jack_time_t usecs;
  uint32_t length;
};

void quiet(const char*) {}

class MidiPortBuffer : public PeriodPort {
 public:
  explicit MidiPortBuffer(void* buf) : buf_(buf) {}
  uint8_t* reserve(uint32_t frame, size_t size) override { return jack_midi_event_reserve(buf_, frame, size); }
  size_t max_event_size() override { return jack_midi_max_event_size(buf_); }

 private:
  void* buf_;
};

// This period's timing, read at the start of its callback.
CycleClock cycle_clock(jack_client_t* client, jack_nframes_t frames) {
  const jack_time_t now = jack_get_time();
  jack_nframes_t first = 0;
  jack_time_t start = 0, next = 0;
  float period = 0;
  if (jack_get_cycle_times(client, &first, &start, &next, &period) != 0)
    return {jack_last_frame_time(client), 0, 0, frames};
  return callback_clock(first, start, next, frames, now);
}

std::string open_failure(jack_status_t status) {
  if (status & JackServerFailed) return "no JACK server is running";
  if (status & JackVersionError) return "the JACK server speaks another protocol version";
  return "the JACK server refused the client (status " + std::to_string(status) + ")";
}
}  // namespace

struct JackMidiDevice::Synth {
  std::unique_ptr<SynthEngine> engine;
  std::unique_ptr<SynthScheduler> scheduler;
  SynthRing ring;
  jack_port_t* left = nullptr;
  jack_port_t* right = nullptr;
};

namespace {
// The ring holds due frames of the server's clock; they are placed in the
// period as the MIDI port places them.
class PeriodEvents : public SynthEvents {
 public:
  PeriodEvents(SynthRing& ring, const CycleClock& clock, uint32_t max_wait)
      : ring_(ring), clock_(clock), max_wait_(max_wait) {}
  bool next_due(int64_t* due) override {
    int64_t frame;
    if (!ring_.next_due(&frame)) return false;
    *due = place_in_period(static_cast<uint32_t>(frame), clock_, max_wait_);
    return true;
  }
  void play_next(SynthEngine& engine) override { ring_.play_next(engine); }

 private:
  SynthRing& ring_;
  CycleClock clock_;
  uint32_t max_wait_;
};
}  // namespace

JackMidiDevice::JackMidiDevice() { sem_init(&wake_, 0, 0); }

JackMidiDevice::~JackMidiDevice() {
  close();
  sem_destroy(&wake_);
}

bool JackMidiDevice::open() {
  if (client_) return !lost_;
  jack_set_error_function(quiet);  // failures are told through message()
  jack_set_info_function(quiet);
  jack_status_t status{};
  client_ = jack_client_open("stepstaff", JackNoStartServer, &status);
  if (!client_) {
    set_message("JACK: " + open_failure(status));
    return false;
  }
  in_ = jack_port_register(client_, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  out_ = jack_port_register(client_, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  to_jack_ = std::make_unique<OutQueue>();
  from_jack_ = jack_ringbuffer_create(kRingBytes);
  lost_ = false;
  reported_ = false;
  stop_ = false;
  framer_.reset();
  max_wait_ = jack_get_sample_rate(client_);  // a second
  published_.store({jack_last_frame_time(client_), 0, 0, jack_get_buffer_size(client_)});
  jack_set_process_callback(client_, process, this);
  jack_on_shutdown(client_, on_shutdown, this);
  if (!in_ || !out_ || !to_jack_->ok() || !from_jack_ || jack_activate(client_) != 0) {
    set_message("JACK: the ports could not be made");
    close();
    return false;
  }
  set_message("");
  reader_ = std::thread(&JackMidiDevice::reader_loop, this);
  connect_ports();
  return true;
}

void JackMidiDevice::close() {
  if (!client_) return;
  stop_ = true;
  sem_post(&wake_);
  if (reader_.joinable()) reader_.join();
  if (!lost_) jack_deactivate(client_);
  jack_client_close(client_);
  client_ = nullptr;
  in_ = out_ = nullptr;
  synth_ = nullptr;
  synth_owner_.reset();
  output_peer_.clear();
  to_jack_.reset();
  if (from_jack_) jack_ringbuffer_free(from_jack_);
  from_jack_ = nullptr;
}

bool JackMidiDevice::is_open() const { return client_ && !lost_; }

void JackMidiDevice::send(uint8_t byte) {
  std::lock_guard<std::mutex> l(send_mutex_);
  if (!client_) return;
  if (lost_) {
    report_lost();
    return;
  }
  const std::span<const uint8_t> msg = framer_.push(byte);
  if (msg.empty()) return;
  const uint32_t due = due_frame();
  queue_for_synth(due, msg);
  if (to_jack_) to_jack_->push(due, msg);  // full: dropped whole
}

int JackMidiDevice::process(jack_nframes_t frames, void* arg) {
  auto* self = static_cast<JackMidiDevice*>(arg);
  self->cycle_ = cycle_clock(self->client_, frames);
  self->published_.store(self->cycle_);
  self->take_input(frames);
  self->give_output(frames);
  self->give_audio(frames);
  return 0;
}

void JackMidiDevice::take_input(jack_nframes_t frames) {
  void* buf = jack_port_get_buffer(in_, frames);
  const uint32_t count = jack_midi_get_event_count(buf);
  const jack_nframes_t start = jack_last_frame_time(client_);
  bool any = false;
  for (uint32_t i = 0; i < count; ++i) {
    jack_midi_event_t ev;
    if (jack_midi_event_get(&ev, buf, i) != 0) continue;
    // Each event keeps the time of its frame, taken now while the server's
    // clock model is the one this period was timed with, so its arrival is
    // known to the frame however late the reader thread hands it on.
    const InHeader h{jack_frames_to_time(client_, start + ev.time), static_cast<uint32_t>(ev.size)};
    if (jack_ringbuffer_write_space(from_jack_) < sizeof h + ev.size) continue;  // reader behind: dropped
    jack_ringbuffer_write(from_jack_, reinterpret_cast<const char*>(&h), sizeof h);
    jack_ringbuffer_write(from_jack_, reinterpret_cast<const char*>(ev.buffer), ev.size);
    any = true;
  }
  if (any) sem_post(&wake_);
}

void JackMidiDevice::give_output(jack_nframes_t frames) {
  void* buf = jack_port_get_buffer(out_, frames);
  jack_midi_clear_buffer(buf);
  MidiPortBuffer port(buf);
  to_jack_->drain(cycle_, max_wait_, port);
}

void JackMidiDevice::on_shutdown(void* arg) {
  auto* self = static_cast<JackMidiDevice*>(arg);
  self->lost_ = true;
  sem_post(&self->wake_);
}

void JackMidiDevice::report_lost() {
  if (reported_.exchange(true)) return;
  announce_loss("JACK: the server stopped; MIDI output is discarded");
  if (synth_.load()) report_sound("built-in synthesizer: the JACK server stopped");
}

void JackMidiDevice::reader_loop() {
  std::vector<char> chunk(4096);
  // Every reason to look posts the semaphore (input, the server's loss,
  // close), so the thread sleeps until one comes.
  while (!stop_) {
    while (sem_wait(&wake_) != 0 && errno == EINTR) {
    }
    if (lost_) report_lost();
    InHeader h;
    while (jack_ringbuffer_peek(from_jack_, reinterpret_cast<char*>(&h), sizeof h) == sizeof h) {
      if (jack_ringbuffer_read_space(from_jack_) < sizeof h + h.length) break;  // still being written
      jack_ringbuffer_read_advance(from_jack_, sizeof h);
      if (chunk.size() < h.length) chunk.resize(h.length);
      jack_ringbuffer_read(from_jack_, chunk.data(), h.length);
      const uint64_t at = arrival_of(h.usecs);
      for (size_t i = 0; i < h.length; ++i) deliver(static_cast<uint8_t>(chunk[i]), at);
    }
  }
}

uint64_t JackMidiDevice::arrival_of(jack_time_t usecs) {
  // The event's age on JACK's clock, taken from the machine's clock now.
  const int64_t age = static_cast<int64_t>(jack_get_time()) - static_cast<int64_t>(usecs);
  const int64_t now = static_cast<int64_t>(stamp_now());
  return static_cast<uint64_t>(std::max<int64_t>(0, now - age));
}

void JackMidiDevice::connect_ports() {
  const std::string own = std::string(jack_get_client_name(client_)) + ":";
  auto list = [&](unsigned long flags) {
    std::vector<PortInfo> ports;
    if (const char** names = jack_get_ports(client_, nullptr, JACK_DEFAULT_MIDI_TYPE, flags)) {
      for (const char** p = names; *p; ++p) {
        jack_port_t* port = jack_port_by_name(client_, *p);
        const bool hw = port && (jack_port_flags(port) & JackPortIsPhysical);
        ports.push_back({*p, hw, std::strncmp(*p, own.c_str(), own.size()) == 0});
      }
      jack_free(names);
    }
    return ports;
  };
  auto link = [&](const char* setting, unsigned long flags, bool ours_is_source) {
    const std::vector<PortInfo> ports = list(flags);
    const std::string want = env_setting(setting);
    // "builtin" names the synthesizer, not a port: nothing is connected.
    if (ours_is_source && want == "builtin") return;
    const int i = choose_port(ports, want);
    if (i < 0) {
      if (!want.empty())
        std::fprintf(stderr, "stepstaff: no JACK MIDI port matches %s=%s\n", setting, want.c_str());
      return;
    }
    const std::string mine = jack_port_name(ours_is_source ? out_ : in_);
    if (ours_is_source) {
      if (jack_connect(client_, mine.c_str(), ports[i].name.c_str()) == 0) output_peer_ = ports[i].name;
    } else {
      jack_connect(client_, ports[i].name.c_str(), mine.c_str());
    }
  };
  link("STEPSTAFF_MIDI_IN", JackPortIsOutput, false);
  link("STEPSTAFF_MIDI_OUT", JackPortIsInput, true);
}

}  // namespace stepstaff::platform

namespace stepstaff::platform {

bool JackMidiDevice::attach_synth(std::string* error) {
  if (!client_ || lost_) {
    *error = "JACK: no server";
    return false;
  }
  if (synth_.load()) return true;
  auto synth = std::make_unique<Synth>();
  synth->engine = SynthEngine::create(error, jack_get_sample_rate(client_));
  if (!synth->engine) return false;
  synth->scheduler = std::make_unique<SynthScheduler>(*synth->engine);
  synth->left = jack_port_register(client_, "out_l", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
  synth->right = jack_port_register(client_, "out_r", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
  if (!synth->left || !synth->right) {
    if (synth->left) jack_port_unregister(client_, synth->left);
    if (synth->right) jack_port_unregister(client_, synth->right);
    *error = "JACK: the audio ports could not be made";
    return false;
  }
  synth_owner_ = std::move(synth);
  synth_ = synth_owner_.get();
  // To the speakers: the system's first two playback ports.
  if (const char** sinks = jack_get_ports(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE,
                                          JackPortIsPhysical | JackPortIsInput)) {
    if (sinks[0]) {
      jack_connect(client_, jack_port_name(synth_owner_->left), sinks[0]);
      jack_connect(client_, jack_port_name(synth_owner_->right), sinks[1] ? sinks[1] : sinks[0]);
    }
    jack_free(sinks);
  }
  return true;
}

std::string JackMidiDevice::synth_description() const {
  Synth* s = synth_.load();
  if (!s) return {};
  return "JACK ports " + std::string(jack_port_name(s->left)) + " and " + jack_port_name(s->right);
}

uint32_t JackMidiDevice::due_frame() {
  // The timer's own time for the message (its period's deadline), so that
  // its wake-up lateness does not reach the port, and one period on.
  const int64_t ago_us = std::max<int64_t>(0, (monotonic_ns() - event_stamp_ns()) / 1000);
  const CycleClock c = published_.load();
  return frame_at(c, jack_get_time() - static_cast<jack_time_t>(ago_us)) + c.frames;
}

void JackMidiDevice::queue_for_synth(uint32_t due, std::span<const uint8_t> msg) {
  if (Synth* s = synth_.load()) s->ring.push(due, msg);
}

void JackMidiDevice::give_audio(jack_nframes_t frames) {
  Synth* s = synth_.load();
  if (!s) return;
  auto* left = static_cast<float*>(jack_port_get_buffer(s->left, frames));
  auto* right = static_cast<float*>(jack_port_get_buffer(s->right, frames));
  PeriodEvents events(s->ring, cycle_, max_wait_);
  s->scheduler->render(events, 0, left, right, static_cast<int>(frames));
}

}  // namespace stepstaff::platform
