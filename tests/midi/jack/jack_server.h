// A JACK server of the test's own (dummy driver, no real-time), started in
// the constructor and stopped in the destructor, and a small outside client
// that records what reaches its input and sends what the test gives it.
#pragma once
#include <jack/jack.h>
#include <jack/midiport.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "eventually.h"

namespace stepstaff::test {

inline bool have_jackd() { return access("/usr/bin/jackd", X_OK) == 0; }

class JackServer {
 public:
  JackServer() : name_("stepstaff-test-" + std::to_string(getpid())) {
    jack_set_error_function([](const char*) {});  // the start-up polls fail until it is up
    jack_set_info_function([](const char*) {});
    setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    pid_ = fork();
    if (pid_ == 0) {
      freopen(("/tmp/" + name_ + ".log").c_str(), "w", stdout);
      dup2(1, 2);
      execl("/usr/bin/jackd", "jackd", "-n", name_.c_str(), "--no-realtime", "-d", "dummy", "-r",
            "48000", "-p", "1024", static_cast<char*>(nullptr));
      _exit(127);
    }
    ready_ = pid_ > 0 && eventually([this] {
      jack_status_t st;
      jack_client_t* c = jack_client_open("ready-probe", JackNoStartServer, &st);
      if (!c) return !alive();  // stop waiting if the server died
      jack_client_close(c);
      return true;
    }) && alive();
  }
  ~JackServer() { stop(); }

  bool ready() const { return ready_; }
  const std::string& name() const { return name_; }

  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  bool alive() { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

  std::string name_;
  pid_t pid_ = -1;
  bool ready_ = false;
};

class Probe {
 public:
  Probe() {
    jack_status_t st;
    client_ = jack_client_open("probe", JackNoStartServer, &st);
    if (!client_) return;
    in_ = jack_port_register(client_, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    out_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(client_, process, this);
    jack_activate(client_);
  }
  ~Probe() {
    if (client_) jack_client_close(client_);
  }

  bool ok() const { return client_ && in_ && out_; }
  jack_client_t* client() const { return client_; }
  std::string in_name() const { return jack_port_name(in_); }
  std::string out_name() const { return jack_port_name(out_); }

  void send(Bytes msg) {
    std::lock_guard<std::mutex> l(m_);
    tx_.push_back(std::move(msg));
  }
  std::vector<Bytes> received() {
    std::lock_guard<std::mutex> l(m_);
    return rx_;
  }

 private:
  static int process(jack_nframes_t n, void* arg) {
    auto* self = static_cast<Probe*>(arg);
    void* in = jack_port_get_buffer(self->in_, n);
    void* out = jack_port_get_buffer(self->out_, n);
    jack_midi_clear_buffer(out);
    std::lock_guard<std::mutex> l(self->m_);
    for (uint32_t i = 0, c = jack_midi_get_event_count(in); i < c; ++i) {
      jack_midi_event_t ev;
      if (jack_midi_event_get(&ev, in, i) == 0) self->rx_.emplace_back(ev.buffer, ev.buffer + ev.size);
    }
    for (const Bytes& m : self->tx_) jack_midi_event_write(out, 0, m.data(), m.size());
    self->tx_.clear();
    return 0;
  }

  jack_client_t* client_ = nullptr;
  jack_port_t* in_ = nullptr;
  jack_port_t* out_ = nullptr;
  std::mutex m_;
  std::vector<Bytes> rx_, tx_;
};

}  // namespace stepstaff::test
