// A MIDI byte device: the "board" (ALSA sequencer or JACK ports on the real
// machine) or the "serial port" (a raw MIDI device or tty). Bytes go out one
// at a time and are framed into messages by the device where its API needs
// whole messages; bytes come in one at a time to the receiver, which runs
// holding the interrupt lock and only while the line is not masked.
#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace stepstaff::platform {

class MidiDevice {
 public:
  using Receiver = std::function<void(uint8_t)>;
  virtual ~MidiDevice() = default;

  // Opens the device; false when it cannot be had (message() says why).
  virtual bool open() = 0;
  virtual void close() = 0;
  virtual bool is_open() const = 0;
  // Sends one byte now. Never waits long on a slow or vanished device: such
  // output is dropped, and a lost device is reported once through message().
  virtual void send(uint8_t byte) = 0;
  virtual std::string message() const;

  void set_receiver(Receiver r);
  // Takes the bytes of a device this one wraps as its own, each with the
  // arrival time the inner device gave it.
  void relay_from(MidiDevice& inner);
  void set_masked(bool masked);
  bool masked() const { return masked_; }

 protected:
  // Devices call this for every byte that arrives. A device that knows when
  // the byte arrived (a JACK frame time, say) passes it, in the machine's
  // now_us() time; without it the byte counts as arriving now.
  void deliver(uint8_t byte);
  void deliver(uint8_t byte, uint64_t arrival_us);
  // The machine's time now, for stamping (0 with no machine installed).
  static uint64_t stamp_now();
  // Device threads report a lost line here while the main loop reads it.
  void set_message(const std::string& m);
  // A line that was open is lost: the reason becomes the message, goes to
  // the terminal, and counts in midi_line_losses().
  void announce_loss(const std::string& m);
  std::string message_;

 private:
  Receiver receiver_;
  bool masked_ = true;
  mutable std::mutex message_mutex_;
};

// The arrival time of the byte a receiver is handed now (the machine's
// now_us() time); outside a delivery, the time now.
uint64_t arrival_us();

// Lines lost so far, by any device: the editor polls it to say so on screen.
unsigned midi_line_losses();

}  // namespace stepstaff::platform
