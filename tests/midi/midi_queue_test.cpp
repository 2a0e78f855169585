// The transmit queue: order, the MIDI_T guard, and what a burst larger than
// the queue does.
#include <gtest/gtest.h>

#include <vector>

#include "fake_midi.h"
#include "midi/midi_driver.h"

namespace stepstaff::test {
namespace {


void write_all(const std::vector<uint8_t>& bytes) {
  for (uint8_t b : bytes) MIDI_WRITE(b);
}

// n note-on messages, each followed by a clock: 4 bytes a message.
std::vector<uint8_t> notes_and_clocks(int n) {
  std::vector<uint8_t> v;
  for (int i = 0; i < n; ++i) {
    v.insert(v.end(), {static_cast<uint8_t>(0x90 + i % 16), static_cast<uint8_t>(i % 128),
                       static_cast<uint8_t>(1 + i % 127), 0xF8});
  }
  return v;
}

TEST(MidiQueue, HoldsBytesUntilDrainedThenSendsThemInOrder) {
  FakeMachine& m = install_fake_board();
  write_all({0x90, 0x3C, 0x40, 0xF8, 0xC1, 0x05});
  EXPECT_TRUE(m.board_.sent.empty());
  EXPECT_EQ(midi_queued(), 6);
  midi_flush();
  EXPECT_EQ(m.board_.sent, (std::vector<uint8_t>{0x90, 0x3C, 0x40, 0xF8, 0xC1, 0x05}));
  EXPECT_EQ(MIDI_T, -2);
  EXPECT_EQ(midi_queued(), 0);
}

TEST(MidiQueue, NoSecondDrainWhileOneRuns) {
  FakeMachine& m = install_fake_board();
  MIDI_T = 1;
  write_all({0xF8});
  midi_flush();
  EXPECT_TRUE(m.board_.sent.empty());
  MIDI_READ();  // the running drain sends the new byte too
  EXPECT_EQ(m.board_.sent, std::vector<uint8_t>{0xF8});
  EXPECT_EQ(MIDI_T, -2);
}

TEST(MidiQueue, BurstOf4000BytesInOneTickArrivesWhole) {
  FakeMachine& m = install_fake_board();
  const std::vector<uint8_t> burst = notes_and_clocks(1000);
  ASSERT_EQ(burst.size(), 4000u);
  for (int tick = 0; tick < 3; ++tick) {  // three ticks take the ring round its end
    m.board_.sent.clear();
    write_all(burst);
    midi_flush();
    EXPECT_EQ(m.board_.sent, burst) << "tick " << tick;
  }
}

// Overflow keeps what was queued and refuses only whole later messages.
struct OverflowCase {
  const char* name;
  std::vector<uint8_t> message;    // written again and again
  std::vector<uint8_t> expect_each;  // how each accepted message is sent
};

class MidiQueueOverflow : public ::testing::TestWithParam<OverflowCase> {};

TEST_P(MidiQueueOverflow, DropsOnlyWholeNewMessages) {
  FakeMachine& m = install_fake_board();
  const OverflowCase& c = GetParam();
  const int writes = 3 * kMidiQueueSize / static_cast<int>(c.message.size());
  for (int i = 0; i < writes; ++i) write_all(c.message);
  EXPECT_GT(midi_queued(), kMidiQueueSize - 1 - static_cast<int>(c.message.size()));
  midi_flush();
  const std::vector<uint8_t>& sent = m.board_.sent;
  const size_t each = c.expect_each.size();
  ASSERT_EQ(sent.size() % each, 0u) << "a message was cut";
  ASSERT_GT(sent.size(), 0u);
  for (size_t i = 0; i < sent.size(); i += each)
    ASSERT_EQ(std::vector<uint8_t>(sent.begin() + i, sent.begin() + i + each), c.expect_each)
        << "at " << i;
  // The queue works again once drained.
  m.board_.sent.clear();
  write_all({0xFC});
  midi_flush();
  EXPECT_EQ(m.board_.sent, std::vector<uint8_t>{0xFC});
}

const OverflowCase kOverflow[] = {
    {"NoteOn", {0x90, 0x3C, 0x40}, {0x90, 0x3C, 0x40}},
    {"ProgramChange", {0xC3, 0x07}, {0xC3, 0x07}},
    {"Exclusive", {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7},
     {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}},
};

INSTANTIATE_TEST_SUITE_P(Messages, MidiQueueOverflow, ::testing::ValuesIn(kOverflow),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MidiQueue, RunningStatusDataPairsAreWholeMessagesToo) {
  FakeMachine& m = install_fake_board();
  MIDI_WRITE(0x90);
  for (int i = 0; i < kMidiQueueSize; ++i) {
    MIDI_WRITE(0x3C);
    MIDI_WRITE(0x40);
  }
  midi_flush();
  const std::vector<uint8_t>& sent = m.board_.sent;
  ASSERT_EQ(sent.size() % 2, 1u);  // the status, then whole pairs
  EXPECT_EQ(sent[0], 0x90);
  EXPECT_EQ(sent.back(), 0x40);
}

TEST(MidiQueue, ExclusiveLongerThanTheQueueIsTakenBackOut) {
  FakeMachine& m = install_fake_board();
  write_all({0xC0, 0x01});
  MIDI_WRITE(0xF0);
  for (int i = 0; i < kMidiQueueSize + 10; ++i) MIDI_WRITE(0x11);
  MIDI_WRITE(0xF7);
  write_all({0x90, 0x3C, 0x40});
  midi_flush();
  EXPECT_EQ(m.board_.sent, (std::vector<uint8_t>{0xC0, 0x01, 0x90, 0x3C, 0x40}));
}

TEST(MidiQueue, ExclusiveAlreadyBeingSentLosesItsEnd) {
  FakeMachine& m = install_fake_board();
  write_all({0xF0, 0x11});
  midi_flush();  // the start is out
  for (int i = 0; i < kMidiQueueSize + 10; ++i) MIDI_WRITE(0x22);
  MIDI_WRITE(0xF7);
  midi_flush();
  const std::vector<uint8_t>& sent = m.board_.sent;
  ASSERT_EQ(static_cast<int>(sent.size()), 2 + kMidiQueueSize - 1);
  EXPECT_EQ(sent.back(), 0x22);  // unfinished: the device's framer discards it
}

TEST(MidiQueue, ResetEmptiesIt) {
  FakeMachine& m = install_fake_board();
  write_all({0x90, 0x3C, 0x40});
  MIDI_T = 1;
  reset_midi_queue();
  EXPECT_EQ(MIDI_T, -2);
  EXPECT_EQ(Midi_wptr, Midi_transfer);
  EXPECT_EQ(Midi_rptr, Midi_transfer);
  midi_flush();
  EXPECT_TRUE(m.board_.sent.empty());
}

TEST(MidiQueue, IncMtWrapsAtTheEnd) {
  EXPECT_EQ(inc_mt(Midi_transfer), Midi_transfer + 1);
  EXPECT_EQ(inc_mt(Midi_transfer + kMidiQueueSize - 1), Midi_transfer);
}

}  // namespace
}  // namespace stepstaff::test
