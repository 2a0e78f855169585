// A small JACK client that stands in for a MIDI keyboard and a synth in the
// whole-program tests: it plays the bytes it is given on its output port and
// prints every event that arrives on its input port.
//
//   real_midi_peer NAME
//
// Reads lines on standard input:
//   send HH HH ...   one MIDI message, sent in the next period
//   quit             close the client and end
// Prints lines on standard output (flushed at once):
//   ready            the ports NAME:out and NAME:in exist and run
//   sent             the message of the last `send` went out
//   in HH HH ...     an event arrived on NAME:in
#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

jack_client_t* client = nullptr;
jack_port_t* out_port = nullptr;
jack_port_t* in_port = nullptr;
jack_ringbuffer_t* to_jack = nullptr;    // length byte, then the message
jack_ringbuffer_t* from_jack = nullptr;  // length byte, then the event
std::atomic<unsigned> sent_count{0};
std::atomic<bool> server_gone{false};

void give_output(jack_nframes_t frames) {
  void* buf = jack_port_get_buffer(out_port, frames);
  jack_midi_clear_buffer(buf);
  uint8_t len = 0;
  while (jack_ringbuffer_peek(to_jack, reinterpret_cast<char*>(&len), 1) == 1 &&
         jack_ringbuffer_read_space(to_jack) >= 1u + len) {
    jack_ringbuffer_read_advance(to_jack, 1);
    if (jack_midi_data_t* dst = jack_midi_event_reserve(buf, 0, len))
      jack_ringbuffer_read(to_jack, reinterpret_cast<char*>(dst), len);
    else
      jack_ringbuffer_read_advance(to_jack, len);
    sent_count.fetch_add(1);
  }
}

void take_input(jack_nframes_t frames) {
  void* buf = jack_port_get_buffer(in_port, frames);
  const uint32_t count = jack_midi_get_event_count(buf);
  for (uint32_t i = 0; i < count; ++i) {
    jack_midi_event_t ev;
    if (jack_midi_event_get(&ev, buf, i) != 0 || ev.size == 0 || ev.size > 255) continue;
    if (jack_ringbuffer_write_space(from_jack) < 1 + ev.size) continue;
    const char len = static_cast<char>(ev.size);
    jack_ringbuffer_write(from_jack, &len, 1);
    jack_ringbuffer_write(from_jack, reinterpret_cast<const char*>(ev.buffer), ev.size);
  }
}

int process(jack_nframes_t frames, void*) {
  give_output(frames);
  take_input(frames);
  return 0;
}

void on_shutdown(void*) { server_gone = true; }

// Prints what arrived until told to stop.
void print_input(const std::atomic<bool>& stop) {
  while (!stop) {
    uint8_t len = 0;
    if (jack_ringbuffer_peek(from_jack, reinterpret_cast<char*>(&len), 1) == 1 &&
        jack_ringbuffer_read_space(from_jack) >= 1u + len) {
      jack_ringbuffer_read_advance(from_jack, 1);
      std::vector<uint8_t> bytes(len);
      jack_ringbuffer_read(from_jack, reinterpret_cast<char*>(bytes.data()), len);
      std::string line = "in";
      char hex[4];
      for (uint8_t b : bytes) {
        std::snprintf(hex, sizeof hex, " %02X", b);
        line += hex;
      }
      std::printf("%s\n", line.c_str());
      std::fflush(stdout);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

// Queues one message; false when the line is not a list of hex bytes.
bool queue_message(std::istringstream& words) {
  std::vector<uint8_t> msg;
  std::string w;
  while (words >> w) {
    size_t used = 0;
    unsigned long v = 0;
    try {
      v = std::stoul(w, &used, 16);
    } catch (...) {
      return false;
    }
    if (used != w.size() || v > 0xFF) return false;
    msg.push_back(static_cast<uint8_t>(v));
  }
  if (msg.empty()) return false;
  const char len = static_cast<char>(msg.size());
  while (jack_ringbuffer_write_space(to_jack) < 1 + msg.size())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const unsigned before = sent_count.load();
  jack_ringbuffer_write(to_jack, &len, 1);
  jack_ringbuffer_write(to_jack, reinterpret_cast<const char*>(msg.data()), msg.size());
  while (sent_count.load() == before && !server_gone)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: real_midi_peer NAME\n");
    return 2;
  }
  jack_status_t status{};
  client = jack_client_open(argv[1], JackNoStartServer, &status);
  if (!client) {
    std::fprintf(stderr, "real_midi_peer: no JACK server (status 0x%x)\n", unsigned(status));
    return 1;
  }
  out_port = jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  in_port = jack_port_register(client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  to_jack = jack_ringbuffer_create(4096);
  from_jack = jack_ringbuffer_create(1 << 16);
  jack_set_process_callback(client, process, nullptr);
  jack_on_shutdown(client, on_shutdown, nullptr);
  if (!out_port || !in_port || !to_jack || !from_jack || jack_activate(client) != 0) {
    std::fprintf(stderr, "real_midi_peer: cannot set up the ports\n");
    return 1;
  }
  std::atomic<bool> stop{false};
  std::thread printer(print_input, std::cref(stop));
  // The tests stop the server before its clients; libjack's complaints
  // about that would only fill the test's output.
  jack_set_error_function([](const char*) {});
  jack_set_info_function([](const char*) {});
  std::printf("ready\n");
  std::fflush(stdout);

  std::string line;
  while (std::getline(std::cin, line) && !server_gone) {
    std::istringstream words(line);
    std::string cmd;
    words >> cmd;
    if (cmd == "quit") break;
    if (cmd == "send" && queue_message(words)) {
      std::printf("sent\n");
      std::fflush(stdout);
    } else if (!cmd.empty()) {
      std::fprintf(stderr, "real_midi_peer: bad line: %s\n", line.c_str());
    }
  }
  // Let the last input arrive before closing.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  stop = true;
  printer.join();
  jack_deactivate(client);
  jack_client_close(client);
  jack_ringbuffer_free(to_jack);
  jack_ringbuffer_free(from_jack);
  return server_gone ? 1 : 0;
}
