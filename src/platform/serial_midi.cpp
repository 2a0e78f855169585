#include "platform/serial_midi.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/host_midi_ports.h"

namespace stepstaff::platform {

SerialMidiDevice::SerialMidiDevice(std::string path) : path_(std::move(path)) {
  if (path_.empty()) path_ = env_setting("STEPSTAFF_SERIAL");
  if (path_.empty()) path_ = kDefaultPath;
}

SerialMidiDevice::~SerialMidiDevice() { close(); }

bool SerialMidiDevice::open() {
  if (fd_ >= 0) return !lost_;
  const int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    set_message("serial MIDI: cannot open " + path_ + ": " + std::strerror(errno));
    return false;
  }
  if (isatty(fd) && !set_midi_line(fd)) {
    set_message("serial MIDI: cannot set " + path_ + " to 31250 baud: " + std::strerror(errno));
    ::close(fd);
    return false;
  }
  if (pipe2(stop_pipe_, O_CLOEXEC) != 0) {
    set_message(std::string("serial MIDI: ") + std::strerror(errno));
    ::close(fd);
    return false;
  }
  fd_ = fd;
  lost_ = false;
  lost_reported_ = false;
  stalled_ = false;
  set_message("");
  reader_ = std::thread(&SerialMidiDevice::reader_loop, this);
  return true;
}

void SerialMidiDevice::close() {
  if (fd_ < 0) return;
  if (write(stop_pipe_[1], "x", 1) < 0) {
  }  // the reader also wakes on its poll timeout
  if (reader_.joinable()) reader_.join();
  std::lock_guard<std::mutex> l(send_mutex_);
  ::close(fd_);
  ::close(stop_pipe_[0]);
  ::close(stop_pipe_[1]);
  fd_ = -1;
  stop_pipe_[0] = stop_pipe_[1] = -1;
}

bool SerialMidiDevice::is_open() const { return fd_ >= 0 && !lost_; }

void SerialMidiDevice::lose(int err) {
  // Reported before the device counts as closed, so whoever sees it closed
  // also finds the reason.
  if (lost_reported_.exchange(true)) return;
  const std::string m = "serial MIDI: " + path_ + " went away (" + std::strerror(err) +
                        "); MIDI output is discarded";
  set_message(m);
  std::fprintf(stderr, "stepstaff: %s\n", m.c_str());
  lost_ = true;
}

void SerialMidiDevice::send(uint8_t byte) {
  std::lock_guard<std::mutex> l(send_mutex_);
  if (fd_ < 0 || lost_) return;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const ssize_t n = write(fd_, &byte, 1);
    if (n == 1) {
      stalled_ = false;
      return;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      lose(errno);
      return;
    }
    if (stalled_ || attempt == 1) break;
    pollfd p{fd_, POLLOUT, 0};
    poll(&p, 1, kWriteWaitMs);
  }
  stalled_ = true;  // dropped; the next bytes do not wait again until one goes
}

void SerialMidiDevice::reader_loop() {
  uint8_t buf[256];
  bool reading = true;
  for (;;) {
    pollfd p[2] = {{stop_pipe_[0], POLLIN, 0}, {reading ? fd_ : -1, POLLIN, 0}};
    if (poll(p, 2, 200) < 0 && errno != EINTR) return;
    if (p[0].revents) return;
    if (!p[1].revents) continue;
    const ssize_t n = read(fd_, buf, sizeof buf);
    if (n > 0) {
      for (ssize_t i = 0; i < n; ++i) deliver(buf[i]);
    } else if (n == 0) {
      // A hung-up tty (its other end closed, the adapter unplugged) is gone;
      // a plain file that ended only stops the input.
      if (p[1].revents & (POLLHUP | POLLERR)) lose(EIO);
      reading = false;
    } else if (errno != EAGAIN && errno != EINTR) {
      lose(errno);
      reading = false;
    }
  }
}

}  // namespace stepstaff::platform
