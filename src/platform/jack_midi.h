// The board on JACK: client "stepstaff" with ports "midi_in" and "midi_out".
// Outgoing messages are stamped with the frame time when they are sent and
// written one period later, so the latency is one fixed period. Messages
// cross to and from the process thread through lock-free rings; a reader
// thread delivers incoming bytes. A server that stops makes the device lost:
// reported once, later output discarded.
#pragma once
#include <jack/jack.h>
#include <jack/ringbuffer.h>
#include <semaphore.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "platform/midi_device.h"
#include "platform/midi_framer.h"

namespace stepstaff::platform {

class JackMidiDevice : public MidiDevice {
 public:
  JackMidiDevice();
  ~JackMidiDevice() override;

  bool open() override;
  void close() override;
  bool is_open() const override;
  void send(uint8_t byte) override;

 private:
  static int process(jack_nframes_t frames, void* self);
  static void on_shutdown(void* self);
  void take_input(jack_nframes_t frames);
  void give_output(jack_nframes_t frames);
  void reader_loop();
  // When an event stamped with JACK's clock arrived, on the machine's clock.
  uint64_t arrival_of(jack_time_t usecs);
  void connect_ports();
  void report_lost();

  jack_client_t* client_ = nullptr;
  jack_port_t* in_ = nullptr;
  jack_port_t* out_ = nullptr;
  jack_ringbuffer_t* to_jack_ = nullptr;
  jack_ringbuffer_t* from_jack_ = nullptr;
  std::atomic<bool> lost_{false};
  std::atomic<bool> reported_{false};
  std::atomic<bool> stop_{false};
  sem_t wake_;
  std::thread reader_;
  std::mutex send_mutex_;
  MidiFramer framer_;
};

}  // namespace stepstaff::platform
