// The serial port on a pty and a FIFO: bytes pass raw both ways, a tty is set
// to the MIDI rate, and a vanished device is reported once.
#include <gtest/gtest.h>

#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "fake_midi.h"
#include "eventually.h"
#include "midi/midi_driver.h"
#include "platform/irq.h"
#include "platform/serial_midi.h"

namespace stepstaff::test {
namespace {


// Reads until want bytes came, or nothing more comes for a while.
Bytes read_some(int fd, size_t want) {
  Bytes got;
  for (int quiet_ms = 0; got.size() < want && quiet_ms < 500;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) {
      quiet_ms += 50;
      continue;
    }
    uint8_t buf[4096];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.insert(got.end(), buf, buf + n);
    quiet_ms = 0;
  }
  return got;
}

class PtySerial : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    path_ = ptsname(master_);
    machine_ = &install_fake_machine();
    serial_ = std::make_unique<platform::SerialMidiDevice>(path_);
    machine_->serial_use = serial_.get();
    // Start-up's order for the serial port.
    SET_MIDI_CLOCK(5);
    set_port_table(1);
    SET_MIDI_INT();
    ASSERT_EQ(SET_RS232C(), 0) << midi_message();
    MIDI_IF = 1;
  }
  void TearDown() override {
    reset_midi_driver();
    serial_.reset();
    if (master_ >= 0) close(master_);
  }

  int master_ = -1;
  std::string path_;
  FakeMachine* machine_ = nullptr;
  std::unique_ptr<platform::SerialMidiDevice> serial_;
};

TEST_F(PtySerial, LineIsRawAtMidiRate) {
  const int fd = open(path_.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  struct termios2 t;
  ASSERT_EQ(ioctl(fd, TCGETS2, &t), 0);
  close(fd);
  EXPECT_EQ(t.c_ospeed, 31250u);
  EXPECT_EQ(t.c_ispeed, 31250u);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), 0u);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
}

TEST_F(PtySerial, BytesGoOutRawWithRunningStatusKept) {
  sound_on(0x3C, 0x40, 0);
  for (uint8_t b : Bytes{0x3E, 0x40, 0x0A, 0x0D, 0xF8}) midi_out(b);
  EXPECT_EQ(read_some(master_, 8), (Bytes{0x90, 0x3C, 0x40, 0x3E, 0x40, 0x0A, 0x0D, 0xF8}));
}

TEST_F(PtySerial, BytesInComeOutOfKeyboad) {
  const Bytes in{0x90, 0x3C, 0x40, 0xFE, 0x0A, 0x0D};
  ASSERT_EQ(write(master_, in.data(), in.size()), static_cast<ssize_t>(in.size()));
  std::vector<uint16_t> got;
  ASSERT_TRUE(eventually([&] {
    const uint16_t r = KEYBOAD();
    if ((r & 0xFF) != 0xFF) got.push_back(r);
    return got.size() >= 2;
  }));
  EXPECT_EQ(got, (std::vector<uint16_t>{0x403C, 0x0D0A}));
}

TEST_F(PtySerial, FullDeviceDropsInsteadOfHanging) {
  Bytes sent;
  for (int i = 0; i < 100000; ++i) sent.push_back(static_cast<uint8_t>(i % 128));
  for (uint8_t b : sent) midi_out(b);  // nobody reads the other end meanwhile
  const Bytes got = read_some(master_, sent.size());
  ASSERT_GT(got.size(), 0u);
  ASSERT_LT(got.size(), sent.size());
  EXPECT_TRUE(std::equal(got.begin(), got.end(), sent.begin())) << "what went out is in order";
  EXPECT_TRUE(serial_->is_open());
}

TEST_F(PtySerial, VanishedDeviceIsReportedOnceThenOutputDiscarded) {
  ::testing::internal::CaptureStderr();
  close(master_);
  master_ = -1;
  ASSERT_TRUE(eventually([&] { return !serial_->is_open(); }));
  for (int i = 0; i < 100; ++i) sound_on(0x3C, 0x40, 0);  // no crash, no hang
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "stepstaff: serial MIDI: " + path_ +
                      " went away (Input/output error); MIDI output is discarded\n");
  EXPECT_EQ(midi_message(), said.substr(11, said.size() - 12));
}

// Two FIFOs, as README sets them up: the program writes one and reads the
// other, and every byte reaches the other end.
class FifoSerial : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = "/tmp/stepstaff-fifo-" + std::to_string(getpid());
    for (const std::string& p : {out_path(), in_path()}) {
      unlink(p.c_str());
      ASSERT_EQ(mkfifo(p.c_str(), 0600), 0);
    }
  }
  void TearDown() override {
    reset_midi_driver();
    unlink(out_path().c_str());
    unlink(in_path().c_str());
  }
  std::string out_path() const { return base_ + "-out"; }
  std::string in_path() const { return base_ + "-in"; }

  std::string base_;
};

TEST_F(FifoSerial, InputComesFromItsOwnFifo) {
  platform::SerialMidiDevice dev(out_path(), in_path());
  Bytes got;
  dev.set_receiver([&](uint8_t b) { got.push_back(b); });
  dev.set_masked(false);
  ASSERT_TRUE(dev.open()) << dev.message();
  const int fd = open(in_path().c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "\xFA\xFC", 2), 2);
  EXPECT_TRUE(eventually([&] {
    platform::IrqGuard g;  // got is filled under the lock
    return got.size() >= 2;
  }));
  close(fd);  // a writer that leaves is no lost line
  usleep(300'000);
  EXPECT_TRUE(dev.is_open()) << dev.message();
  dev.close();
  EXPECT_EQ(got, (Bytes{0xFA, 0xFC}));
}

TEST_F(FifoSerial, OutputIsNeverReadBack) {
  for (bool with_input : {false, true}) {
    SCOPED_TRACE(with_input ? "with an input FIFO" : "output only");
    FakeMachine& m = install_fake_machine();
    platform::SerialMidiDevice dev(out_path(), with_input ? in_path() : "");
    m.serial_use = &dev;
    set_port_table(1);
    SET_MIDI_INT();
    ASSERT_EQ(SET_RS232C(), 0) << midi_message();
    MIDI_IF = 1;
    // Sent before the other end reads: the bytes wait in the FIFO for it.
    const Bytes sent{0x90, 0x3C, 0x64, 0x80, 0x3C, 0x00};
    for (uint8_t b : sent) midi_out(b);
    usleep(300'000);
    const int fd = open(out_path().c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(read_some(fd, sent.size()), sent);
    EXPECT_EQ(KEYBOAD() & 0xFF, 0xFF) << "the program's own output came back in";
    close(fd);
    reset_midi_driver();
  }
}

TEST(MissingSerial, CannotOpenSaysWhy) {
  FakeMachine& m = install_fake_machine();
  platform::SerialMidiDevice dev("/nonexistent/midi");
  m.serial_use = &dev;
  EXPECT_EQ(SET_RS232C(), -1);
  EXPECT_EQ(midi_message(), "serial MIDI: cannot open /nonexistent/midi: No such file or directory");
  reset_midi_driver();
}

TEST(MissingSerial, PathFromTheSetting) {
  setenv("STEPSTAFF_SERIAL", "/dev/snd/midiC1D0", 1);
  setenv("STEPSTAFF_SERIAL_IN", "/tmp/keys", 1);
  EXPECT_EQ(platform::SerialMidiDevice().path(), "/dev/snd/midiC1D0");
  EXPECT_EQ(platform::SerialMidiDevice().in_path(), "/tmp/keys");
  unsetenv("STEPSTAFF_SERIAL");
  unsetenv("STEPSTAFF_SERIAL_IN");
  EXPECT_EQ(platform::SerialMidiDevice().path(), "/dev/ttyS0");
  EXPECT_EQ(platform::SerialMidiDevice().in_path(), "");
}

}  // namespace
}  // namespace stepstaff::test
