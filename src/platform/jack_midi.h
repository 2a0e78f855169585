// The board on JACK: client "stepstaff" with ports "midi_in" and "midi_out".
// Outgoing messages are stamped with the server's frame when they are sent
// and written one period later, so the latency is one fixed period. Messages
// cross to and from the process thread through lock-free rings; a reader
// thread delivers incoming bytes. A server that stops makes the device lost:
// reported once, later output discarded.
//
// With the built-in synthesizer attached, the client also has audio ports
// "out_l" and "out_r" on the system's playback ports; what is sent sounds
// there at the frame the MIDI port would carry it.
#pragma once
#include <jack/jack.h>
#include <jack/ringbuffer.h>
#include <semaphore.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/jack_out_queue.h"
#include "platform/midi_device.h"
#include "platform/midi_framer.h"
#include "platform/synth_schedule.h"

namespace stepstaff::platform {

class JackMidiDevice : public MidiDevice {
 public:
  JackMidiDevice();
  ~JackMidiDevice() override;

  bool open() override;
  void close() override;
  bool is_open() const override;
  void send(uint8_t byte) override;

  // The port midi_out was connected to when it opened; "" for none.
  const std::string& output_peer() const { return output_peer_; }
  // Puts the synthesizer on ports out_l and out_r; false, with the reason
  // in error, when they cannot be made. The engine renders at the server's rate.
  bool attach_synth(std::string* error);
  bool has_synth() const { return synth_.load() != nullptr; }
  std::string synth_description() const;

 private:
  struct Synth;
  void give_audio(jack_nframes_t frames);
  // The frame at which what is sent now goes out.
  uint32_t due_frame();
  void queue_for_synth(uint32_t due, std::span<const uint8_t> msg);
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
  std::unique_ptr<OutQueue> to_jack_;
  PublishedCycle published_;  // the last period's timing, for the senders
  CycleClock cycle_;          // this period's, for the process thread
  uint32_t max_wait_ = 48000;
  jack_ringbuffer_t* from_jack_ = nullptr;
  std::atomic<bool> lost_{false};
  std::atomic<bool> reported_{false};
  std::atomic<bool> stop_{false};
  sem_t wake_;
  std::thread reader_;
  std::mutex send_mutex_;
  MidiFramer framer_;
  std::string output_peer_;
  std::unique_ptr<Synth> synth_owner_;
  std::atomic<Synth*> synth_{nullptr};  // what the process thread renders
};

}  // namespace stepstaff::platform
