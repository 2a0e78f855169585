#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/pointer.h"
#include "support/sim_fixture.h"

namespace stepstaff::test {
using namespace platform;
namespace {

class SimScriptTest : public SimFixture {};

TEST_F(SimScriptTest, BadLinesAreNamed) {
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"foo", "script line 1: unknown command 'foo'"},
      {"# comment\n\n  wait 10\nbogus 1", "script line 4: unknown command 'bogus'"},
      {"key", "script line 1: 'key' needs one key name"},
      {"key shift+nokey", "script line 1: unknown key 'shift+nokey'"},
      {"key a+b", "script line 1: unknown key 'a+b'"},
      {"down", "script line 1: 'down' needs one key name"},
      {"up f11", "script line 1: unknown key 'f11'"},
      {"type", "script line 1: 'type' needs text"},
      {"type ab\\q", "script line 1: unknown escape '\\q'"},
      {"type abc\\", "script line 1: '\\' at the end of the text"},
      {"midi", "script line 1: 'midi' needs bytes"},
      {"midi 90 4", "script line 1: '4' is not a hex byte"},
      {"midi 9G", "script line 1: '9G' is not a hex byte"},
      {"wait", "script line 1: 'wait' needs milliseconds"},
      {"wait -5", "script line 1: 'wait' needs milliseconds"},
      {"wait 10 20", "script line 1: 'wait' needs milliseconds"},
      {"wait 1.", "script line 1: 'wait' needs milliseconds"},
      {"wait .5", "script line 1: 'wait' needs milliseconds"},
      {"wait 1.2345", "script line 1: 'wait' needs milliseconds"},
      {"wait 1.2.3", "script line 1: 'wait' needs milliseconds"},
      {"mouse 10", "script line 1: 'mouse' needs X and Y"},
      {"mouse x 10", "script line 1: 'mouse' needs X and Y"},
      {"press middle", "script line 1: 'press' needs left or right"},
      {"click left 1", "script line 1: 'click' needs left or right, X and Y"},
      {"shot", "script line 1: 'shot' needs a file name"},
      {"audio", "script line 1: 'audio' needs a file name"},
      {"text   ", "script line 1: 'text' needs a file name"},
      {"quit now", "script line 1: 'quit' takes no arguments"},
      {"close it", "script line 1: 'close' takes no arguments"},
      {"signal", "script line 1: 'signal' needs term, int, hup or kill"},
      {"signal usr1", "script line 1: 'signal' needs term, int, hup or kill"},
      {"wait 10\n\v", "script line 2: control character 0x0B in the line"},
      {"\f", "script line 1: control character 0x0C in the line"},
      {"\r\r", "script line 1: control character 0x0D in the line"},
      {"wait 1\rquit", "script line 1: control character 0x0D in the line"},
      {" \t\v\t", "script line 1: control character 0x0B in the line"},
      {"type a\x01" "b", "script line 1: control character 0x01 in the line"},
      {"shot a\x7F.png", "script line 1: control character 0x7F in the line"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(sim().schedule_script(c.script, &error)) << c.script;
    EXPECT_EQ(error, c.error) << c.script;
  }
}

TEST_F(SimScriptTest, WindowsLineEndsAndBlankLinesAreAccepted) {
  std::string error;
  EXPECT_TRUE(sim().schedule_script("wait 10\r\n\r\n \t\r\n# note\r\nwait 5\r\n", &error))
      << error;
}

TEST_F(SimScriptTest, CommandsRunAtTheScriptClock) {
  std::vector<std::pair<uint64_t, uint8_t>> midi_in;
  ASSERT_TRUE(sim().board().open());
  sim().board().set_masked(false);
  sim().board().set_receiver([&](uint8_t b) { midi_in.push_back({sim().now_us(), b}); });
  std::vector<std::pair<uint64_t, int>> mouse;
  pointer().set_callback([&](int mask, int, int) { mouse.push_back({sim().now_us(), mask}); }, 31);
  script(
      "key ctrl+t\n"     // 0: press, 50 ms: release, 300 ms
      "wait 100\n"       // 400
      "midi 90 3c 7F\n"  // 400
      "click left 5 6\n" // 400: move, press; 430 release; 680
      "mouse 7 8\n"      // 680
      "type A\n");       // 680: SHIFT+a
  sim().advance_us(1);
  EXPECT_EQ(keyboard().shift_state(), shift_bits::kCtrl);
  EXPECT_EQ(keyboard().peek_scan(), 0x14);
  keyboard().reset();  // as the editor's loop empties the buffer; the key stays down
  sim().advance_us(49'998);
  EXPECT_EQ(keyboard().peek_scan(), 0x14) << "held";
  sim().advance_us(1);
  EXPECT_EQ(keyboard().peek_scan(), 0);
  EXPECT_EQ(keyboard().shift_state(), 0);
  sim().advance_ms(1000);
  EXPECT_EQ(midi_in, (std::vector<std::pair<uint64_t, uint8_t>>{
                         {400'000, 0x90}, {400'000, 0x3C}, {400'000, 0x7F}}));
  using namespace pointer_event;
  EXPECT_EQ(mouse, (std::vector<std::pair<uint64_t, int>>{
                       {400'000, kMoved}, {400'000, kLeftPressed}, {430'000, kLeftReleased},
                       {680'000, kMoved}}));
  EXPECT_EQ(pointer().x(), 7);
  KeyData typed = keyboard().read();
  EXPECT_EQ(typed.scan, 0x1D);
  EXPECT_EQ(typed.code, 'A');
}

TEST_F(SimScriptTest, AWaitCountsToTheMicrosecond) {
  // A master's clock at 120 beats a minute comes every 20.8333 ms.
  std::vector<uint64_t> at;
  ASSERT_TRUE(sim().board().open());
  sim().board().set_masked(false);
  sim().board().set_receiver([&](uint8_t) { at.push_back(sim().now_us()); });
  script("wait 20.833\nmidi F8\nwait 20.8\nmidi F8\nwait 0.05\nmidi F8\nwait 7\nmidi F8\n");
  sim().advance_ms(100);
  EXPECT_EQ(at, (std::vector<uint64_t>{20'833, 41'633, 41'683, 48'683}));
}

TEST_F(SimScriptTest, TypeEscapesAndShiftedCharacters) {
  script("type a B\\r\\e\\b\\\\|_");
  sim().advance_ms(10'000);
  std::vector<int> codes;
  while (keyboard().has_key()) codes.push_back(keyboard().read().code);
  EXPECT_EQ(codes, (std::vector<int>{'a', ' ', 'B', 0x0D, 0x1B, 0x08, '\\', '|', '_'}));
}

TEST_F(SimScriptTest, QuitEndsTheRun) {
  script("wait 20\nquit\nwait 100");
  EXPECT_THROW(sim().advance_ms(30), SimExit);
}

}  // namespace
}  // namespace stepstaff::test

namespace stepstaff::test {
using namespace platform;
namespace {

TEST_F(SimScriptTest, MidiLogFileHasMicrosecondsAndHexBytes) {
  sim().advance_us(1500);
  sim().board().send(0x90);
  sim().serial().send(0x0A);
  sim().advance_ms(2);
  sim().board().send(0xFF);
  char path[] = "/tmp/stepstaff-midilog-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  std::string error;
  ASSERT_TRUE(sim().write_midi_log(path, &error)) << error;
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "1500 90\n1500 0A\n3500 FF\n");
  std::remove(path);
}

TEST_F(SimScriptTest, SimMidiNoneMakesTheBoardAbsent) {
  setenv("STEPSTAFF_SIM_MIDI", "none", 1);
  std::string error;
  auto m = make_sim_machine("", &error);
  unsetenv("STEPSTAFF_SIM_MIDI");
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->board().open());
  EXPECT_TRUE(m->serial().open());
  EXPECT_TRUE(make_sim_machine("", &error)->board().open());
}

TEST_F(SimScriptTest, MissingScriptIsAnError) {
  std::string error;
  EXPECT_EQ(make_sim_machine("/nonexistent/script.txt", &error), nullptr);
  EXPECT_NE(error.find("cannot read the script /nonexistent/script.txt"), std::string::npos);
}

TEST_F(SimScriptTest, PollingWithoutWaitingStillLetsTimePass) {
  sim().schedule_keys(100'000, "a");
  while (!con::kbhit()) {
  }
  EXPECT_GE(sim().now_us(), 100'000u);
  EXPECT_LE(sim().now_us(), 101'000u);
  con::getch();
  auto poll_forever = [] {
    for (;;) con::kbhit();
  };
  EXPECT_THROW(poll_forever(), SimStarved);
}

}  // namespace
}  // namespace stepstaff::test
