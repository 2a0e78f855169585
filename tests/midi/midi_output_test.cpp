// Immediate output, the note operations on muted and mapped tracks, and the
// opening of the interfaces.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "fake_midi.h"
#include "midi/midi_driver.h"
#include "song/song_info.h"

namespace stepstaff::test {
namespace {

using Bytes = std::vector<uint8_t>;

struct NoteCase {
  const char* name;
  int track;
  int tch;  // TCH of the track
  int ins;  // INS of that slot
  Bytes expect;
};

class NoteOutput : public ::testing::TestWithParam<NoteCase> {};

TEST_P(NoteOutput, SoundOnAndSoundWriteSendTheSameBytes) {
  const NoteCase& c = GetParam();
  FakeMachine& m = install_fake_board();
  TCH[c.track] = c.tch;
  if (c.tch >= 0 && c.tch < 16) INS[c.tch] = c.ins;
  sound_on(0x3C, 0x40, c.track);
  EXPECT_EQ(m.board_.sent, c.expect) << "sound_on";
  m.board_.sent.clear();
  SOUND_WRITE(0x3C, 0x40, c.track);
  EXPECT_TRUE(m.board_.sent.empty());
  midi_flush();
  EXPECT_EQ(m.board_.sent, c.expect) << "SOUND_WRITE";
}

const NoteCase kNotes[] = {
    {"Identity", 0, 0, 0, {0x90, 0x3C, 0x40}},
    {"SlotMappedThroughIns", 3, 5, 9, {0x99, 0x3C, 0x40}},
    {"LastChannel", 15, 15, 15, {0x9F, 0x3C, 0x40}},
    {"Muted", 2, 255, 0, {}},
    {"SlotOutOfRangeActsMuted", 4, 16, 0, {}},
};

INSTANTIATE_TEST_SUITE_P(Tracks, NoteOutput, ::testing::ValuesIn(kNotes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MidiOutput, TrackOutOfRangeSendsNothing) {
  FakeMachine& m = install_fake_board();
  sound_on(0x3C, 0x40, 16);
  sound_on(0x3C, 0x40, -1);
  EXPECT_TRUE(m.board_.sent.empty());
}

TEST(MidiOutput, GoesToTheInterfaceInUse) {
  FakeMachine& m = install_fake_board();
  midi_out(0xFA);
  MIDI_IF = 1;
  midi_out(0xFB);
  MIDI_IF = 0;
  midi_out(0xFC);
  sound_on(0x3C, 0x40, 0);
  EXPECT_EQ(m.board_.sent, Bytes{0xFA});
  EXPECT_EQ(m.serial_.sent, Bytes{0xFB});
}

// The main loop sounds notes while the timer thread drains the queue: no
// message is split by bytes of the other.
TEST(MidiOutput, MainLoopAndTickNeverInterleaveInsideAMessage) {
  FakeMachine& m = install_fake_board();
  TCH[1] = 1;
  std::thread tick([] {
    for (int i = 0; i < 5000; ++i) {
      SOUND_WRITE(0x30, 0x01, 1);
      midi_flush();
    }
  });
  for (int i = 0; i < 5000; ++i) sound_on(0x40, 0x02, 0);
  tick.join();
  const Bytes& sent = m.board_.sent;
  ASSERT_EQ(sent.size(), 30000u);
  for (size_t i = 0; i < sent.size(); i += 3) {
    const Bytes msg(sent.begin() + i, sent.begin() + i + 3);
    ASSERT_TRUE(msg == (Bytes{0x90, 0x40, 0x02}) || msg == (Bytes{0x91, 0x30, 0x01})) << "at " << i;
  }
}

TEST(MidiBoard, AnswersWhenTheDeviceOpens) {
  FakeMachine& m = install_fake_board();
  EXPECT_EQ(m.board_.opens, 1);
  EXPECT_EQ(set_midi_boad(), 0);  // the reset key: already open, kept
  EXPECT_EQ(m.board_.opens, 1);
  end_midi_boad();
  EXPECT_FALSE(m.board_.is_open());
  m.board_.can_open = false;
  EXPECT_EQ(set_midi_boad(), -1);
  EXPECT_EQ(midi_message(), "no such device");
}

TEST(MidiSerial, OpensTheSerialPortAndKeepsTheDivisor) {
  FakeMachine& m = install_fake_board();
  SET_MIDI_CLOCK(5);
  EXPECT_EQ(Midi_clock_divisor, 5);
  EXPECT_EQ(SET_RS232C(), 0);
  EXPECT_TRUE(m.serial_.is_open());
  m.serial_.close();
  m.serial_.can_open = false;
  EXPECT_EQ(SET_RS232C(), -1);
  EXPECT_EQ(midi_message(), "no such device");
}

}  // namespace
}  // namespace stepstaff::test
