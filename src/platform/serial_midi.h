// The serial port: a raw MIDI byte device named by STEPSTAFF_SERIAL
// (default /dev/ttyS0). A tty runs at 31,250 baud, 8N1, raw; anything else
// (an ALSA rawmidi node, a FIFO, a pty) is a plain byte stream. A FIFO is
// one-way: STEPSTAFF_SERIAL is then output only, and input comes from
// STEPSTAFF_SERIAL_IN when set (a second FIFO, or any device); otherwise the
// program would read back its own output. A reader thread delivers each byte
// that arrives; writes wait a bounded time on a full device and then drop. A
// device that goes away (EIO, ENODEV) is reported once and later output is
// discarded.
#pragma once
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "platform/midi_device.h"

namespace stepstaff::platform {

class SerialMidiDevice : public MidiDevice {
 public:
  static constexpr const char* kDefaultPath = "/dev/ttyS0";
  static constexpr int kWriteWaitMs = 50;

  // An empty path takes STEPSTAFF_SERIAL, else the default; an empty
  // in_path takes STEPSTAFF_SERIAL_IN, else input comes from path (nothing
  // when path is a FIFO).
  explicit SerialMidiDevice(std::string path = "", std::string in_path = "");
  ~SerialMidiDevice() override;

  bool open() override;
  void close() override;
  bool is_open() const override;
  void send(uint8_t byte) override;

  const std::string& path() const { return path_; }
  const std::string& in_path() const { return in_path_; }

 private:
  void reader_loop();
  void lose(int err, const std::string& path);
  int open_line(const std::string& path, bool* fifo);

  std::string path_;
  std::string in_path_;
  int fd_ = -1;
  int in_fd_ = -1;  // fd_, a second device, or -1 (an output-only FIFO)
  int stop_pipe_[2] = {-1, -1};
  std::thread reader_;
  std::atomic<bool> lost_{false};
  std::atomic<bool> lost_reported_{false};
  bool stalled_ = false;  // the last write timed out: don't wait again until one goes through
  std::mutex send_mutex_;
};

// Sets a tty to 31,250 baud (a custom rate), 8N1, raw. False with errno set.
bool set_midi_line(int fd);

}  // namespace stepstaff::platform
