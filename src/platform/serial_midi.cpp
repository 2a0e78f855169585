#include "platform/serial_midi.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/host_midi_ports.h"

namespace stepstaff::platform {

SerialMidiDevice::SerialMidiDevice(std::string path, std::string in_path)
    : path_(std::move(path)), in_path_(std::move(in_path)) {
  if (path_.empty()) path_ = env_setting("STEPSTAFF_SERIAL");
  if (path_.empty()) path_ = kDefaultPath;
  if (in_path_.empty()) in_path_ = env_setting("STEPSTAFF_SERIAL_IN");
}

SerialMidiDevice::~SerialMidiDevice() { close(); }

// Opens one device read-write (a FIFO so too: it then stays open while the
// other end comes and goes, with no hang-up and no SIGPIPE); -1 with the
// message set when it cannot be had.
int SerialMidiDevice::open_line(const std::string& path, bool* fifo) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    set_message("serial MIDI: cannot open " + path + ": " + std::strerror(errno));
    return -1;
  }
  if (isatty(fd) && !set_midi_line(fd)) {
    set_message("serial MIDI: cannot set " + path + " to 31250 baud: " + std::strerror(errno));
    ::close(fd);
    return -1;
  }
  struct stat st;
  *fifo = fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
  return fd;
}

bool SerialMidiDevice::open() {
  if (fd_ >= 0) return !lost_;
  bool fifo = false, in_fifo = false;
  const int fd = open_line(path_, &fifo);
  if (fd < 0) return false;
  // A FIFO carries bytes one way only: reading the output one would take
  // the program's own bytes away from the other end.
  int in_fd = fifo ? -1 : fd;
  if (!in_path_.empty() && in_path_ != path_) {
    in_fd = open_line(in_path_, &in_fifo);
    if (in_fd < 0) {
      ::close(fd);
      return false;
    }
  }
  if (pipe2(stop_pipe_, O_CLOEXEC) != 0) {
    set_message(std::string("serial MIDI: ") + std::strerror(errno));
    if (in_fd >= 0 && in_fd != fd) ::close(in_fd);
    ::close(fd);
    return false;
  }
  fd_ = fd;
  in_fd_ = in_fd;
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
  if (in_fd_ >= 0 && in_fd_ != fd_) ::close(in_fd_);
  ::close(fd_);
  ::close(stop_pipe_[0]);
  ::close(stop_pipe_[1]);
  fd_ = -1;
  in_fd_ = -1;
  stop_pipe_[0] = stop_pipe_[1] = -1;
}

bool SerialMidiDevice::is_open() const { return fd_ >= 0 && !lost_; }

void SerialMidiDevice::lose(int err, const std::string& path) {
  // Reported before the device counts as closed, so whoever sees it closed
  // also finds the reason.
  if (lost_reported_.exchange(true)) return;
  const std::string m = "serial MIDI: " + path + " went away (" + std::strerror(err) +
                        "); MIDI output is discarded";
  announce_loss(m);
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
      lose(errno, path_);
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
  bool reading = in_fd_ >= 0;
  const std::string& in_name = in_fd_ == fd_ ? path_ : in_path_;
  for (;;) {
    pollfd p[2] = {{stop_pipe_[0], POLLIN, 0}, {reading ? in_fd_ : -1, POLLIN, 0}};
    // The stop pipe ends the wait, so there is no timeout to wake for.
    if (poll(p, 2, -1) < 0 && errno != EINTR) return;
    if (p[0].revents) return;
    if (!p[1].revents) continue;
    const ssize_t n = read(in_fd_, buf, sizeof buf);
    if (n > 0) {
      const uint64_t at = stamp_now();  // the whole read arrived together
      for (ssize_t i = 0; i < n; ++i) deliver(buf[i], at);
    } else if (n == 0) {
      // A hung-up tty (its other end closed, the adapter unplugged) is gone;
      // a plain file that ended only stops the input.
      if (p[1].revents & (POLLHUP | POLLERR)) lose(EIO, in_name);
      reading = false;
    } else if (errno != EAGAIN && errno != EINTR) {
      lose(errno, in_name);
      reading = false;
    }
  }
}

}  // namespace stepstaff::platform
