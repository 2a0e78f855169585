// The arrival time a MIDI byte carries from the device that received it to
// the program's receiver, through devices that wrap others.
#include <gtest/gtest.h>

#include <vector>

#include "platform/midi_device.h"
#include "support/sim_fixture.h"

namespace stepstaff::test {
namespace {

class Line : public platform::MidiDevice {
 public:
  bool open() override { return true; }
  void close() override {}
  bool is_open() const override { return true; }
  void send(uint8_t) override {}
  void feed(uint8_t b, uint64_t at) { deliver(b, at); }
  void feed_now(uint8_t b) { deliver(b); }
};

class Wrapper : public Line {
 public:
  explicit Wrapper(Line& inner) { relay_from(inner); }
};

using MidiArrival = SimFixture;

TEST_F(MidiArrival, AWrappingDeviceKeepsTheStampOfTheDeviceItWraps) {
  Line inner;
  Wrapper outer(inner);
  inner.set_masked(false);
  outer.set_masked(false);
  std::vector<uint64_t> seen;
  outer.set_receiver([&](uint8_t) { seen.push_back(platform::arrival_us()); });
  sim().advance_ms(50);
  inner.feed(0x90, 12345);  // received well before it is handed on
  inner.feed_now(0x3C);
  EXPECT_EQ(seen, (std::vector<uint64_t>{12345, 50000}));
}

TEST_F(MidiArrival, OutsideADeliveryTheArrivalIsNow) {
  sim().advance_ms(7);
  EXPECT_EQ(platform::arrival_us(), 7000u);
}

}  // namespace
}  // namespace stepstaff::test
