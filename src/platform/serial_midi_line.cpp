// The MIDI line rate is not one of the standard tty speeds: termios2 with
// BOTHER sets it directly. Kept apart because <asm/termbits.h> clashes with
// <termios.h>.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include "platform/serial_midi.h"

namespace stepstaff::platform {

bool set_midi_line(int fd) {
  struct termios2 t;
  if (ioctl(fd, TCGETS2, &t) != 0) return false;
  t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
  t.c_oflag &= ~OPOST;
  t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS | CBAUD | (CBAUD << IBSHIFT));
  t.c_cflag |= CS8 | CLOCAL | CREAD | BOTHER | (BOTHER << IBSHIFT);
  t.c_ispeed = 31250;
  t.c_ospeed = 31250;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return ioctl(fd, TCSETS2, &t) == 0;
}

}  // namespace stepstaff::platform
