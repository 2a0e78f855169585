// The receive handler and KEYBOAD: what the editor reads from the bytes that
// arrive at the MIDI input.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "fake_midi.h"
#include "midi/midi_driver.h"

namespace stepstaff::test {
namespace {


// Bytes arrive, then KEYBOAD is called once per expected result.
struct Step {
  std::vector<uint8_t> arrive;
  std::vector<uint16_t> results;
};
struct Case {
  const char* name;
  std::vector<Step> steps;
};

class KeyboadTest : public ::testing::TestWithParam<Case> {};

TEST_P(KeyboadTest, ReadsTheStream) {
  FakeMachine& m = install_fake_board();
  int step = 0;
  for (const Step& s : GetParam().steps) {
    m.board_.feed(s.arrive);
    for (size_t i = 0; i < s.results.size(); ++i)
      EXPECT_EQ(KEYBOAD(), s.results[i]) << "step " << step << " call " << i;
    ++step;
  }
  EXPECT_EQ(KEYBOAD() & 0xFF, 0xFF) << "nothing left";
}

const Case kCases[] = {
    {"SplitNoteOnIsReadWhole", {{{0x90, 0x3C}, {0x00FF, 0x00FF, 0x00FF}}, {{0x40}, {0x403C}}}},
    {"RunningStatus", {{{0x90, 0x3C, 0x40, 0x3E, 0x40}, {0x00FF, 0x403C, 0x403E}}}},
    {"NoteOffForcesVelocityZero", {{{0x80, 0x3C, 0x40}, {0x00FF, 0x003C}}}},
    {"NoteOnVelocityZero", {{{0x90, 0x3C, 0x00}, {0x00FF, 0x003C}}}},
    {"ControllerSkippedOneByteACall", {{{0xB0, 0x07, 0x64}, {0x00FF, 0x00FF, 0x00FF}}}},
    {"PolyPressureAndPitchBendSkipped",
     {{{0xA0, 0x3C, 0x10, 0xE0, 0x00, 0x40}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}}},
    {"ExclusivePassesThroughThenRunningStatusIs90",
     {{{0xF0, 0x43, 0x10, 0xF7, 0x3C, 0x40}, {0x00FF, 0x0043, 0x0010, 0x00F7, 0x403C}}}},
    {"StartContinueStopReported", {{{0xFA, 0xFB, 0xFC}, {0x00FA, 0x00FB, 0x00FC}}}},
    {"ClockSensingResetAndFDDropped", {{{0xF8, 0xFD, 0xFE, 0xFF, 0xFA}, {0x00FA}}}},
    {"RealTimeKeepsRunningStatus", {{{0x90, 0x3C, 0x40, 0xF8, 0xFC, 0x3E, 0x40},
                                     {0x00FF, 0x403C, 0x00FC, 0x403E}}}},
    {"NoteZeroIsANoteLikeAnyOther",
     {{{0x90, 0x00, 0x64, 0x80, 0x00, 0x00}, {0x00FF, 0x6400, 0x00FF, 0x0000}}}},
    {"NoteZeroWaitsForItsVelocity", {{{0x90, 0x00}, {0x00FF, 0x00FF}}}},
    {"AStrayDataByteBeforeAStatusIsDropped",
     {{{0x90, 0x3C, 0x40, 0x3E}, {0x00FF, 0x403C, 0x00FF}},
      {{0x80, 0x3E, 0x00}, {0x00FF, 0x00FF, 0x003E}}}},
    {"ChordOfThree",
     {{{0x90, 0x3C, 0x50, 0x40, 0x51, 0x43, 0x52}, {0x00FF, 0x503C, 0x5140, 0x5243}}}},
};

INSTANTIATE_TEST_SUITE_P(Streams, KeyboadTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Keyboad, EditfOffStoresNothingNotEvenStartStop) {
  FakeMachine& m = install_fake_board();
  EDITF = ~EDITF;
  ASSERT_EQ(EDITF, -2);
  m.board_.feed({0x90, 0x3C, 0x40, 0xFA, 0xFB, 0xFC});
  EXPECT_EQ(KEYBOAD(), 0x00FF);
  EDITF = ~EDITF;
  m.board_.feed({0x3C, 0x40});  // the status byte was lost too: 0x90 from the start
  EXPECT_EQ(KEYBOAD(), 0x403C);
}

TEST(Keyboad, NoInterfaceReportsNothing) {
  FakeMachine& m = install_fake_board();
  m.board_.feed({0xFA, 0x3C, 0x40});
  MIDI_IF = 0;
  EXPECT_EQ(KEYBOAD(), 0x00FF);
  EXPECT_EQ(KEYBOAD(), 0x00FF);
  MIDI_IF = 2;
  EXPECT_EQ(KEYBOAD(), 0x00FA);
}

TEST(Keyboad, MaskedLineDropsBytes) {
  FakeMachine& m = install_fake_board();
  DISABLE_MIDI_INT();
  m.board_.feed({0xFA});
  EXPECT_EQ(KEYBOAD(), 0x00FF);
  ENABLE_MIDI_INT();
  m.board_.feed({0xFB});
  EXPECT_EQ(KEYBOAD(), 0x00FB);
}

TEST(Keyboad, SetMidiIntEmptiesRingButKeepsRunningStatus) {
  FakeMachine& m = install_fake_board();
  m.board_.feed({0x80, 0x3C});
  EXPECT_EQ(KEYBOAD(), 0x00FF);  // status 0x80 taken
  SET_MIDI_INT();
  EXPECT_EQ(KEYBOAD(), 0x00FF);  // the note byte is gone
  m.board_.feed({0x3E, 0x40});
  EXPECT_EQ(KEYBOAD(), 0x003E);  // still note-off running status
}

// A burst far beyond the old 256 bytes: a hundred notes struck and let go
// in one host period, then a controller sweep.
TEST(Keyboad, ABurstOfMessagesIsReadWhole) {
  FakeMachine& m = install_fake_board();
  std::vector<uint8_t> burst;
  for (int n = 0; n < 100; ++n) burst.insert(burst.end(), {0x90, uint8_t(n + 1), 0x40});
  for (int n = 0; n < 100; ++n) burst.insert(burst.end(), {0x80, uint8_t(n + 1), 0x00});
  for (int v = 0; v < 2000; ++v) burst.insert(burst.end(), {0xB0, 0x01, uint8_t(v % 128)});
  burst.insert(burst.end(), {0x90, 0x3C, 0x50});
  m.board_.feed(burst);
  int ons = 0, offs = 0;
  uint16_t last = 0;
  for (size_t i = 0; i < burst.size(); ++i) {
    const uint16_t r = KEYBOAD();
    if ((r & 0xFF) == 0xFF) continue;
    ++((r >> 8) ? ons : offs);
    last = r;
  }
  EXPECT_EQ(ons, 101);
  EXPECT_EQ(offs, 100);
  EXPECT_EQ(last, 0x503C);
  EXPECT_EQ(Midi_buff_lost, 0u);
}

// A full ring keeps what it holds, drops what comes and counts it.
TEST(Keyboad, OverrunKeepsTheUnreadBytesAndCountsTheLostOnes) {
  FakeMachine& m = install_fake_board();
  m.board_.feed(std::vector<uint8_t>(kMidiBuffSize + 9, 0xFA));
  EXPECT_EQ(Midi_buff_lost, 10u);  // one place stays free for the end mark
  for (int i = 0; i < kMidiBuffSize - 1; ++i) ASSERT_EQ(KEYBOAD(), 0x00FA) << i;
  EXPECT_EQ(KEYBOAD(), 0x00FF);
  m.board_.feed({0xFB});
  EXPECT_EQ(KEYBOAD(), 0x00FB);
  EXPECT_EQ(KEYBOAD(), 0x00FF);
}

// KEYBOAD can take something, or only waits for a note's velocity. Bytes
// arrive, then the ring is ready or not; when ready one KEYBOAD call follows.
TEST(Keyboad, AMessageIsReadyOnlyWhenKeyboadWouldTakeIt) {
  struct Ready {
    std::vector<uint8_t> arrive;
    bool ready;
  };
  const Ready steps[] = {
      {{}, false},
      {{0x90}, true},        // a status byte is taken alone
      {{0x3C}, false},       // the note waits for its velocity
      {{0x40}, true},        // the velocity came: the pair is read
      {{0x3E}, false},       // a stray data byte under running status
      {{0x40}, true},
      {{0xB0, 0x07}, true},  // the status ...
      {{}, true},            // ... and each controller byte, one a call
      {{}, false},
      {{0xFA}, true},
      {{}, false},
  };
  FakeMachine& m = install_fake_board();
  int i = 0;
  for (const Ready& s : steps) {
    m.board_.feed(s.arrive);
    EXPECT_EQ(midi_message_ready(), s.ready) << "step " << i++;
    if (s.ready) KEYBOAD();
  }
}

TEST(Keyboad, ResetMidiIntMasksTheLine) {
  FakeMachine& m = install_fake_board();
  RESET_MIDI_INT();
  m.board_.feed({0xFA});
  EXPECT_EQ(KEYBOAD(), 0x00FF);
  EXPECT_TRUE(m.board_.masked());
  EXPECT_EQ(MIDI_VECTOR.load(), nullptr);
}

TEST(Keyboad, SerialPortTableInstallsOnTheSerialPort) {
  FakeMachine& m = install_fake_board();
  RESET_MIDI_INT();
  set_port_table(1);
  SET_MIDI_INT();
  MIDI_IF = 1;
  m.board_.feed({0xFA});
  m.serial_.feed({0xFB});
  EXPECT_EQ(KEYBOAD(), 0x00FB);
  EXPECT_EQ(KEYBOAD(), 0x00FF);
}

std::vector<uint8_t> Clock_seen;
void record_clock(uint8_t b) {
  Clock_seen.push_back(b);
  if (b == 0xFC) {  // as the slave's handler does on Stop
    DISABLE_MIDI_INT();
    set_midi_vector(MIDI_RX_INT);
    midi_buff_put(0xFC);
  }
}

TEST(Keyboad, ClockHandlerReplacesReceiverAndCanPutItBack) {
  FakeMachine& m = install_fake_board();
  m.board_.feed({0xFA});
  Clock_seen.clear();
  Midi_clock_int = record_clock;
  SET_MIDI_CLOCK_INT();
  m.board_.feed({0xF8, 0x90, 0x3C, 0xF8, 0xFC, 0xFB});
  EXPECT_EQ(Clock_seen, (std::vector<uint8_t>{0xF8, 0x90, 0x3C, 0xF8, 0xFC}));
  EXPECT_EQ(KEYBOAD(), 0x00FA);  // the ring was left as it was
  EXPECT_EQ(KEYBOAD(), 0x00FC);
  EXPECT_EQ(KEYBOAD(), 0x00FF);  // FB came while the line was masked
  ENABLE_MIDI_INT();
  m.board_.feed({0x3C, 0x40});
  EXPECT_EQ(KEYBOAD(), 0x403C);
}

// A device thread delivers while the main thread reads: every pair arrives
// whole and in order.
TEST(Keyboad, ReaderAndHandlerThreadsMeetOnlyAtTheMark) {
  FakeMachine& m = install_fake_board();
  constexpr int kPairs = 20000;
  std::thread device([&] {
    m.board_.feed({0x90});
    for (int i = 0; i < kPairs; ++i) {
      // Stay clear of an overrun, which would lose bytes by design.
      while (((MIDI_BUFF_WP - MIDI_BUFF_RP + kMidiBuffSize) % kMidiBuffSize) > 200)
        std::this_thread::yield();
      m.board_.feed({static_cast<uint8_t>(1 + i % 127), static_cast<uint8_t>(1 + i / 127 % 127)});
    }
  });
  int got = 0;
  bool in_order = true;
  while (got < kPairs) {
    const uint16_t r = KEYBOAD();
    if ((r & 0xFF) == 0xFF) {
      std::this_thread::yield();
      continue;
    }
    const uint16_t want = static_cast<uint16_t>((1 + got % 127) | (1 + got / 127 % 127) << 8);
    if (r != want) in_order = false;
    ++got;
  }
  device.join();
  EXPECT_TRUE(in_order);
}

}  // namespace
}  // namespace stepstaff::test
