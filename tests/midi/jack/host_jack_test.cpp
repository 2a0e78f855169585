// The board on a real JACK server: bytes sent by the program reach an outside
// client as whole messages, and a message sent into the program's input comes
// out of KEYBOAD.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "../fake_midi.h"
#include "jack_server.h"
#include "midi/midi_driver.h"
#include "platform/host_midi.h"
#include "platform/jack_midi.h"
#include "platform/sound_news.h"
#include "platform/synth_engine.h"

namespace stepstaff::test {
namespace {


class JackBoard : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_jackd()) GTEST_SKIP() << "jackd is not installed";
    setenv("STEPSTAFF_MIDI_API", "jack", 1);
    unsetenv("STEPSTAFF_MIDI_IN");
    unsetenv("STEPSTAFF_MIDI_OUT");
    server_ = std::make_unique<JackServer>();
    ASSERT_TRUE(server_->ready()) << "the JACK server did not start";
    probe_ = std::make_unique<Probe>();
    ASSERT_TRUE(probe_->ok());
    machine_ = &install_fake_machine();
    board_ = platform::make_host_board();
    machine_->board_use = board_.get();
  }
  void TearDown() override {
    if (machine_) reset_midi_driver();
    board_.reset();
    probe_.reset();
    server_.reset();
  }

  // Start-up's order for the board.
  void start_board() {
    ASSERT_EQ(set_midi_boad(), 0) << midi_message();
    set_port_table(2);
    SET_MIDI_INT();
    MIDI_IF = 2;
  }
  // The board may have connected them already by itself.
  void link(const std::string& from, const std::string& to) {
    const int r = jack_connect(probe_->client(), from.c_str(), to.c_str());
    ASSERT_TRUE(r == 0 || r == EEXIST) << r;
  }
  bool connected(const std::string& a, const std::string& b) {
    jack_port_t* p = jack_port_by_name(probe_->client(), a.c_str());
    return p && jack_port_connected_to(p, b.c_str());
  }

  std::unique_ptr<JackServer> server_;
  std::unique_ptr<Probe> probe_;
  FakeMachine* machine_ = nullptr;
  std::unique_ptr<platform::MidiDevice> board_;
};

TEST_F(JackBoard, BytesSentArriveAsWholeMessages) {
  start_board();
  link("stepstaff:midi_out", probe_->in_name());
  // A new connection takes effect from some later period: wait until active
  // sensing gets through (and leave it out of what is compared).
  int tries = 0;
  ASSERT_TRUE(eventually([&] {
    if (tries++ % 20 == 0) midi_out(0xFE);
    return !probe_->received().empty();
  }));
  sound_on(0x3C, 0x40, 0);
  for (uint8_t b : Bytes{0x3E, 0x41, 0xF0, 0x43, 0x10, 0xF8, 0x4C, 0xF7}) midi_out(b);
  SOUND_WRITE(0x3C, 0x00, 0);
  midi_flush();
  const std::vector<Bytes> want{{0x90, 0x3C, 0x40}, {0x90, 0x3E, 0x41}, {0xF8},
                                {0xF0, 0x43, 0x10, 0x4C, 0xF7}, {0x90, 0x3C, 0x00}};
  auto got = [&] {
    std::vector<Bytes> v = probe_->received();
    std::erase(v, Bytes{0xFE});
    return v;
  };
  EXPECT_TRUE(eventually([&] { return got().size() >= want.size(); }));
  EXPECT_EQ(got(), want);
}

TEST_F(JackBoard, MessageIntoTheInputComesOutOfKeyboad) {
  start_board();
  link(probe_->out_name(), "stepstaff:midi_in");
  // Sent again until it gets through: a new connection takes effect from some
  // later period.
  int tries = 0;
  uint16_t first = 0x00FF;
  ASSERT_TRUE(eventually([&] {
    if (tries++ % 20 == 0) probe_->send({0x90, 0x3C, 0x40});
    first = KEYBOAD();
    return (first & 0xFF) != 0xFF;
  }));
  EXPECT_EQ(first, 0x403C);
  probe_->send({0xF8});
  probe_->send({0xFC});
  uint16_t next = 0x00FF;
  ASSERT_TRUE(eventually([&] {
    next = KEYBOAD();
    return next != 0x00FF && next != 0x403C;  // a repeat of the note may come first
  }));
  EXPECT_EQ(next, 0x00FC);  // the clock was dropped
}

TEST_F(JackBoard, SettingsConnectToPortsByPartOfTheName) {
  setenv("STEPSTAFF_MIDI_OUT", "PROBE:in", 1);  // any case
  setenv("STEPSTAFF_MIDI_IN", "probe", 1);
  start_board();
  EXPECT_TRUE(connected("stepstaff:midi_out", probe_->in_name()));
  EXPECT_TRUE(connected(probe_->out_name(), "stepstaff:midi_in"));
}

TEST_F(JackBoard, WithoutSettingsConnectsToTheFirstOtherPorts) {
  start_board();
  EXPECT_TRUE(connected("stepstaff:midi_out", probe_->in_name()));
  EXPECT_TRUE(connected(probe_->out_name(), "stepstaff:midi_in"));
}

TEST_F(JackBoard, StoppedServerIsReportedOnceThenOutputDiscarded) {
  start_board();
  probe_.reset();  // libjack can't close two clients of a dead server
  ::testing::internal::CaptureStderr();
  server_->stop();
  ASSERT_TRUE(eventually([&] { return !board_->is_open(); }));
  for (int i = 0; i < 100; ++i) sound_on(0x3C, 0x40, 0);  // no crash, no hang
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "stepstaff: JACK: the server stopped; MIDI output is discarded\n");
  EXPECT_NE(midi_message().find("stopped"), std::string::npos) << midi_message();
  EXPECT_EQ(set_midi_boad(), -1);  // the reset key finds no server now
  EXPECT_NE(midi_message().find("no JACK server"), std::string::npos) << midi_message();
}

// An outside client listening to an audio port: the loudest sample so far.
class Ear {
 public:
  explicit Ear(const std::string& source) {
    jack_status_t st;
    client_ = jack_client_open("ear", JackNoStartServer, &st);
    if (!client_) return;
    in_ = jack_port_register(client_, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client_, process, this);
    jack_activate(client_);
    jack_connect(client_, source.c_str(), jack_port_name(in_));
  }
  ~Ear() {
    if (client_) jack_client_close(client_);
  }
  float peak() const { return peak_.load(); }

 private:
  static int process(jack_nframes_t n, void* arg) {
    auto* self = static_cast<Ear*>(arg);
    const auto* x = static_cast<const float*>(jack_port_get_buffer(self->in_, n));
    float p = self->peak_.load();
    for (jack_nframes_t i = 0; i < n; ++i) p = std::max(p, std::fabs(x[i]));
    self->peak_ = p;
    return 0;
  }
  jack_client_t* client_ = nullptr;
  jack_port_t* in_ = nullptr;
  std::atomic<float> peak_{0};
};

TEST_F(JackBoard, WithBuiltinTheSynthesizerSoundsOnAudioPortsToThePlaybackPorts) {
  if (platform::find_soundfont().empty()) GTEST_SKIP() << "no General MIDI SoundFont is installed";
  setenv("STEPSTAFF_MIDI_OUT", "builtin", 1);
  ::testing::internal::CaptureStderr();
  start_board();
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("MIDI out: built-in synthesizer"), std::string::npos) << said;
  EXPECT_NE(said.find("stepstaff:out_l"), std::string::npos) << said;
  EXPECT_FALSE(connected("stepstaff:midi_out", probe_->in_name())) << "no port is connected";
  EXPECT_TRUE(connected("stepstaff:out_l", "system:playback_1"));
  EXPECT_TRUE(connected("stepstaff:out_r", "system:playback_2"));
  Ear ear("stepstaff:out_l");
  EXPECT_EQ(ear.peak(), 0.0f);
  sound_on(0x3C, 0x64, 0);
  EXPECT_TRUE(eventually([&] { return ear.peak() > 0.01f; })) << ear.peak();
  sound_on(0x3C, 0x00, 0);
  unsetenv("STEPSTAFF_MIDI_OUT");
}

TEST_F(JackBoard, AStoppedServerSilencesTheSynthesizerAndSaysSo) {
  if (platform::find_soundfont().empty()) GTEST_SKIP() << "no General MIDI SoundFont is installed";
  setenv("STEPSTAFF_MIDI_OUT", "builtin", 1);
  start_board();
  platform::take_sound_news();
  probe_.reset();
  ::testing::internal::CaptureStderr();
  server_->stop();
  ASSERT_TRUE(eventually([&] { return !board_->is_open(); }));
  for (int i = 0; i < 100; ++i) sound_on(0x3C, 0x40, 0);  // no crash, no hang
  ASSERT_TRUE(eventually([&] { return !platform::take_sound_news().empty(); }));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "stepstaff: JACK: the server stopped; MIDI output is discarded\n"
            "stepstaff: built-in synthesizer: the JACK server stopped\n");
  unsetenv("STEPSTAFF_MIDI_OUT");
}

TEST_F(JackBoard, AConnectedPortWinsOverTheSynthesizer) {
  start_board();
  EXPECT_TRUE(connected("stepstaff:midi_out", probe_->in_name()));
  EXPECT_EQ(jack_port_by_name(probe_->client(), "stepstaff:out_l"), nullptr);
}

TEST(JackBoardAbsent, NoServerMeansNoBoard) {
  setenv("STEPSTAFF_MIDI_API", "jack", 1);
  setenv("JACK_DEFAULT_SERVER", "stepstaff-test-none", 1);
  FakeMachine& m = install_fake_machine();
  auto board = platform::make_host_board();
  m.board_use = board.get();
  setenv("STEPSTAFF_SOUNDFONT", "/nonexistent.sf2", 1);  // nor a synthesizer to play instead
  EXPECT_EQ(set_midi_boad(), -1);
  EXPECT_EQ(midi_message(), "JACK: no JACK server is running; built-in synthesizer: cannot read the SoundFont "
                            "/nonexistent.sf2");
  unsetenv("STEPSTAFF_SOUNDFONT");
  reset_midi_driver();
}

TEST(JackBoardAbsent, UnknownApiIsRefused) {
  setenv("STEPSTAFF_MIDI_API", "oss", 1);
  setenv("STEPSTAFF_SOUNDFONT", "/nonexistent.sf2", 1);
  auto board = platform::make_host_board();
  EXPECT_FALSE(board->open());
  EXPECT_EQ(board->message().rfind("STEPSTAFF_MIDI_API=oss is not alsa or jack; ", 0), 0u) << board->message();
  unsetenv("STEPSTAFF_SOUNDFONT");
}

TEST(AlsaBoardAbsent, NoSequencerIsReported) {
  if (access("/dev/snd/seq", F_OK) == 0) GTEST_SKIP() << "this machine has a sequencer";
  setenv("STEPSTAFF_MIDI_API", "alsa", 1);
  setenv("STEPSTAFF_SOUNDFONT", "/nonexistent.sf2", 1);
  auto board = platform::make_host_board();
  EXPECT_FALSE(board->open());
  EXPECT_EQ(board->message().rfind("ALSA: no sequencer (/dev/snd/seq); ", 0), 0u) << board->message();
  unsetenv("STEPSTAFF_SOUNDFONT");
}

}  // namespace
}  // namespace stepstaff::test

namespace stepstaff::test {
namespace {

TEST(SynthBoard, WithNoPortsTheSynthesizerPlaysThroughSdlAudio) {
  if (access("/dev/snd/seq", F_OK) == 0) GTEST_SKIP() << "this machine has a sequencer";
  if (platform::find_soundfont().empty()) GTEST_SKIP() << "no General MIDI SoundFont is installed";
  setenv("STEPSTAFF_MIDI_API", "alsa", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);  // SDL's silent device, which takes samples as a card would
  auto board = platform::make_host_board();
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(board->open());
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "stepstaff: MIDI out: built-in synthesizer (" +
                      platform::find_soundfont().substr(platform::find_soundfont().rfind('/') + 1) +
                      ") on SDL audio (dummy)\n");
  EXPECT_FALSE(board->is_open()) << "no MIDI port: a board reset looks for them again";
  for (uint8_t b : Bytes{0x90, 0x3C, 0x40, 0x3C, 0x00}) board->send(b);  // no crash, no hang
  board->close();
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace stepstaff::test
