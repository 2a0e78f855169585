#include "platform/jack_midi.h"

#include <jack/midiport.h>
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/host_midi_ports.h"

namespace stepstaff::platform {

namespace {
constexpr size_t kRingBytes = 1 << 18;

// One queued outgoing message: its stamp and length, then its bytes.
struct Header {
  jack_nframes_t frame;
  uint32_t length;
};

void quiet(const char*) {}

std::string open_failure(jack_status_t status) {
  if (status & JackServerFailed) return "no JACK server is running";
  if (status & JackVersionError) return "the JACK server speaks another protocol version";
  return "the JACK server refused the client (status " + std::to_string(status) + ")";
}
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
  to_jack_ = jack_ringbuffer_create(kRingBytes);
  from_jack_ = jack_ringbuffer_create(kRingBytes);
  lost_ = false;
  reported_ = false;
  stop_ = false;
  framer_.reset();
  jack_set_process_callback(client_, process, this);
  jack_on_shutdown(client_, on_shutdown, this);
  if (!in_ || !out_ || !to_jack_ || !from_jack_ || jack_activate(client_) != 0) {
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
  if (to_jack_) jack_ringbuffer_free(to_jack_);
  if (from_jack_) jack_ringbuffer_free(from_jack_);
  to_jack_ = from_jack_ = nullptr;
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
  const Header h{jack_frame_time(client_), static_cast<uint32_t>(msg.size())};
  if (jack_ringbuffer_write_space(to_jack_) < sizeof h + msg.size()) return;  // full: dropped whole
  jack_ringbuffer_write(to_jack_, reinterpret_cast<const char*>(&h), sizeof h);
  jack_ringbuffer_write(to_jack_, reinterpret_cast<const char*>(msg.data()), msg.size());
}

int JackMidiDevice::process(jack_nframes_t frames, void* arg) {
  auto* self = static_cast<JackMidiDevice*>(arg);
  self->take_input(frames);
  self->give_output(frames);
  return 0;
}

void JackMidiDevice::take_input(jack_nframes_t frames) {
  void* buf = jack_port_get_buffer(in_, frames);
  const uint32_t count = jack_midi_get_event_count(buf);
  bool any = false;
  for (uint32_t i = 0; i < count; ++i) {
    jack_midi_event_t ev;
    if (jack_midi_event_get(&ev, buf, i) != 0) continue;
    if (jack_ringbuffer_write_space(from_jack_) < ev.size) continue;  // reader behind: dropped
    jack_ringbuffer_write(from_jack_, reinterpret_cast<const char*>(ev.buffer), ev.size);
    any = true;
  }
  if (any) sem_post(&wake_);
}

void JackMidiDevice::give_output(jack_nframes_t frames) {
  void* buf = jack_port_get_buffer(out_, frames);
  jack_midi_clear_buffer(buf);
  const jack_nframes_t start = jack_last_frame_time(client_);
  jack_nframes_t last = 0;
  Header h;
  while (jack_ringbuffer_peek(to_jack_, reinterpret_cast<char*>(&h), sizeof h) == sizeof h) {
    if (jack_ringbuffer_read_space(to_jack_) < sizeof h + h.length) break;  // still being written
    // Due one period after it was sent; late ones go at the start of this period.
    const int32_t due = static_cast<int32_t>(h.frame + frames - start);
    if (due >= static_cast<int32_t>(frames)) break;  // a later period's
    const jack_nframes_t at = due < static_cast<int32_t>(last) ? last : static_cast<jack_nframes_t>(due);
    jack_midi_data_t* dst = jack_midi_event_reserve(buf, at, h.length);
    if (!dst && h.length <= jack_midi_max_event_size(buf)) break;  // period full: next one
    jack_ringbuffer_read_advance(to_jack_, sizeof h);
    if (dst) {
      jack_ringbuffer_read(to_jack_, reinterpret_cast<char*>(dst), h.length);
      last = at;
    } else {
      jack_ringbuffer_read_advance(to_jack_, h.length);  // larger than a period holds
    }
  }
}

void JackMidiDevice::on_shutdown(void* arg) {
  auto* self = static_cast<JackMidiDevice*>(arg);
  self->lost_ = true;
  sem_post(&self->wake_);
}

void JackMidiDevice::report_lost() {
  if (reported_.exchange(true)) return;
  announce_loss("JACK: the server stopped; MIDI output is discarded");
}

void JackMidiDevice::reader_loop() {
  std::vector<char> chunk(4096);
  // Every reason to look posts the semaphore (input, the server's loss,
  // close), so the thread sleeps until one comes.
  while (!stop_) {
    while (sem_wait(&wake_) != 0 && errno == EINTR) {
    }
    if (lost_) report_lost();
    while (size_t n = jack_ringbuffer_read(from_jack_, chunk.data(), chunk.size()))
      for (size_t i = 0; i < n; ++i) deliver(static_cast<uint8_t>(chunk[i]));
  }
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
    const int i = choose_port(ports, want);
    if (i < 0) {
      if (!want.empty())
        std::fprintf(stderr, "stepstaff: no JACK MIDI port matches %s=%s\n", setting, want.c_str());
      return;
    }
    const std::string mine = jack_port_name(ours_is_source ? out_ : in_);
    if (ours_is_source) jack_connect(client_, mine.c_str(), ports[i].name.c_str());
    else jack_connect(client_, ports[i].name.c_str(), mine.c_str());
  };
  link("STEPSTAFF_MIDI_IN", JackPortIsOutput, false);
  link("STEPSTAFF_MIDI_OUT", JackPortIsInput, true);
}

}  // namespace stepstaff::platform
