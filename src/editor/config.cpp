#include "editor/config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stepstaff {

uint8_t MCTRL = kDefaultShiftKey;
const char* const kConfigFile = "MCONFIG.MS";

namespace {

// Opens the file without waiting on a FIFO or device; anything but a regular
// file is closed again and counts as missing.
int open_regular(int flags) {
  int fd = ::open(kConfigFile, flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

void read_config() {
  int fd = open_regular(O_RDONLY);
  if (fd < 0) return;
  uint8_t c = 0;
  ssize_t n = ::read(fd, &c, 1);
  MCTRL = n == 1 ? c : 0xFF;
  ::close(fd);
}

bool write_config(uint8_t key) {
  // Truncating comes after the check, so a FIFO or device is never emptied.
  int fd = open_regular(O_WRONLY | O_CREAT);
  if (fd < 0) return false;
  bool ok = ::ftruncate(fd, 0) == 0 && ::write(fd, &key, 1) == 1;
  ok = ::close(fd) == 0 && ok;
  return ok;
}

void reset_config() { MCTRL = kDefaultShiftKey; }

}  // namespace stepstaff
