// The simulated machine: headless, single-threaded, on virtual time. Time
// passes only in delay_ms and wait_input, which run the due timer periods,
// scheduled events and typematic repeats in time order (a timer period before
// an event of the same instant). Virtual time is kept in units of
// 1/1,536,000,000 s, so both microseconds (1,536 units) and clocks of the
// 2.4576 MHz timer (625 units) are exact.
//
// pump() normally lets no time pass; a loop of polls without waits gets 1 ms
// every 1,000 calls.
//
// Two modes. Script mode (make_sim_machine with a path) is fed by a script
// and ends the process at `quit` or at the end of the script. Test mode
// (SimMachine() directly) is driven by a test through the calls below;
// there exit_program throws SimExit, and a wait_input with no event scheduled
// any more throws SimStarved instead of waiting for input that cannot come
// (a held key's repeats do not count: they would never end).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace stepstaff::platform {

constexpr uint64_t kSimUnitsPerUs = 1536;
constexpr uint64_t kSimUnitsPerMs = kSimUnitsPerUs * 1000;
constexpr uint64_t kSimUnitsPerTimerClock = 625;

struct SimStarved : std::runtime_error {
  SimStarved() : std::runtime_error("the program waits for input, but nothing is scheduled") {}
};

struct SimExit {
  int code = 0;
};

// One byte the program sent, with the virtual time it left.
struct MidiOutByte {
  uint64_t us = 0;
  uint8_t byte = 0;
  int device = 0;  // 0 the board, 1 the serial port
};

class SimMachine;

// "ctrl+shift+f1" into the key and the modifiers held with it.
bool parse_key_combo(const std::string& text, uint8_t* scan, std::vector<uint8_t>* modifiers);

class SimMidiDevice : public MidiDevice {
 public:
  SimMidiDevice(SimMachine* owner, int id) : owner_(owner), id_(id) {}
  bool open() override;
  void close() override { open_ = false; }
  bool is_open() const override { return open_; }
  void send(uint8_t byte) override;
  void set_present(bool p) { present_ = p; }
  bool present() const { return present_; }
  // A byte arrives at the device's input (dropped while it is not open).
  void receive(uint8_t byte);
  // The line goes away (an unplugged device, a stopped server): closed, with
  // the reason reported as the host devices report theirs.
  void lose(const std::string& why) {
    announce_loss(why);
    open_ = false;
  }

 private:
  SimMachine* owner_;
  int id_;
  bool present_ = true;
  bool open_ = false;
};

class SimTimer : public IntervalTimer {
 public:
  explicit SimTimer(const uint64_t* now) : now_(now) {}
  void set_handler(std::function<void()> handler) override;
  void set_count(uint32_t count) override;
  void set_masked(bool masked) override;
  bool masked() const override { return masked_; }
  void set_quiet_probe(std::function<uint64_t()> probe) override;

  // Machine side: when the next period ends that calls the handler and acts
  // (UINT64_MAX if none), and ending it, with the quiet periods before it.
  uint64_t next_due();
  void fire();
  // Calls the handler for the quiet periods that ended by time t, so that
  // whatever looks at the handler's state at t sees every period before it.
  void run_quiet_until(uint64_t t);
  uint32_t count() const { return count_; }
  // For comparisons: false calls the handler for every period on time.
  void use_quiet_probe(bool on) { use_probe_ = on; }

 private:
  bool active() const { return !masked_ && handler_ && period_ > 0; }
  void catch_up();  // skips the periods that passed while nothing listened
  void end_period();  // the boundary at next_: reload, then the handler
  std::function<uint64_t()> probe_;
  bool use_probe_ = true;
  uint64_t quiet_ = 0;  // periods from next_ on that only count
  const uint64_t* now_;
  std::function<void()> handler_;
  bool masked_ = false;
  uint32_t count_ = 0;
  uint64_t period_ = 0;
  uint64_t next_ = UINT64_MAX;
  bool has_pending_ = false;
  uint32_t pending_ = 0;
};

// The alarm on virtual time: it rings after a timer period of the same
// instant and before the scheduled events of that instant.
class SimAlarm : public Alarm {
 public:
  explicit SimAlarm(const uint64_t* now) : now_(now) {}
  void set_handler(void (*handler)()) override { handler_ = handler; }
  void arm(uint64_t at_us) override;
  void disarm() override { at_ = UINT64_MAX; }

  // Machine side: when it rings (UINT64_MAX if not armed), and ringing it.
  uint64_t next_due() const { return handler_ ? at_ : UINT64_MAX; }
  void fire();

 private:
  const uint64_t* now_;
  void (*handler_)() = nullptr;
  uint64_t at_ = UINT64_MAX;
};

class SimMachine : public Machine {
 public:
  using Action = std::function<void()>;

  SimMachine();
  ~SimMachine() override;

  std::string name() const override { return "sim"; }
  IntervalTimer& timer() override { return timer_; }
  Alarm& alarm() override { return alarm_; }
  MidiDevice& board() override { return board_; }
  MidiDevice& serial() override { return serial_; }
  void delay_ms(int ms) override;
  void wait_input(int max_ms) override;
  // Returns at once; but a program that only polls (kbhit in a loop) gets
  // 1 ms of virtual time every 1,000 calls, so it cannot stall the run.
  void pump() override;
  uint64_t now_us() override { return now_ / kSimUnitsPerUs; }
  [[noreturn]] void exit_program(int code) override;

  // Virtual time.
  uint64_t now_units() const { return now_; }
  void advance_us(uint64_t us);
  void advance_ms(uint64_t ms) { advance_us(ms * 1000); }

  // Events at absolute virtual times; events of one instant run in the order
  // they were scheduled. A time already past runs at the next wait.
  void schedule(uint64_t at_us, Action a) { schedule_units(at_us * kSimUnitsPerUs, std::move(a)); }
  void schedule_units(uint64_t at, Action a);
  size_t pending_events() const { return events_.size(); }

  // Keys, now: a key name's scan code, or a raw scan code.
  void key_down(uint8_t scan);
  void key_up(uint8_t scan);
  // Holds the modifiers and presses the key at at_us; releases all after
  // hold_ms (the script's `key` holds 50 ms).
  void schedule_key(uint64_t at_us, uint8_t scan, const std::vector<uint8_t>& modifiers = {},
                    int hold_ms = 50);

  // MIDI: bytes arriving now at the devices that are open; the output log.
  void inject_midi(const std::vector<uint8_t>& bytes);
  const std::vector<MidiOutByte>& midi_log() const { return midi_log_; }
  SimTimer& sim_timer() { return timer_; }
  void clear_midi_log() { midi_log_.clear(); }
  SimMidiDevice& sim_board() { return board_; }
  SimMidiDevice& sim_serial() { return serial_; }

  // What a user would see: a text row (80 columns, UTF-8, a full-width
  // character once for its two cells), the text plane as a file, the
  // composited screen as a PNG, the MIDI log as "<µs> <HH>" lines.
  std::string text_row(int row) const;
  bool write_text(const std::string& path, std::string* error) const;
  bool write_png(const std::string& path, std::string* error) const;
  bool write_midi_log(const std::string& path, std::string* error) const;
  // The built-in synthesizer's output of what the board sent so far, from
  // the start of the run to now, rendered on virtual time (the same on every
  // run): a 48 kHz 16-bit stereo WAV file.
  bool write_audio(const std::string& path, std::string* error) const;

  // Script mode: reads a script and schedules it (see sim_script.cpp).
  // False with "script line N: ..." in error on a bad line.
  bool load_script_text(const std::string& text, const std::string& base_dir, std::string* error);
  // For tests: schedules script lines from the current time on, staying in
  // test mode (no end of run; `quit` ends through exit_program, which throws
  // SimExit). Relative capture files go to the current directory.
  bool schedule_script(const std::string& text, std::string* error);
  // Schedules `key` as the script does ("grph+q": press, 50 ms, release);
  // false for an unknown key.
  bool schedule_keys(uint64_t at_us, const std::string& combo);
  bool script_mode() const { return script_mode_; }
  // The end of a script run: exit code 0, or 1 when a capture failed.
  [[noreturn]] void finish_script();
  void note_capture_failure(const std::string& message);

  void log_midi(int device, uint8_t byte) {
    midi_log_.push_back({now_us(), byte, device});
    if (device == 0) synth_input_.push_back({now_, byte});
  }

 private:
  // Runs what is due up to target; true when it stopped early on input.
  bool run_until(uint64_t target, bool stop_on_input);

  uint64_t now_ = 0;
  int idle_pumps_ = 0;
  std::multimap<uint64_t, Action> events_;
  SimTimer timer_{&now_};
  SimAlarm alarm_{&now_};
  SimMidiDevice board_{this, 0};
  SimMidiDevice serial_{this, 1};
  std::vector<MidiOutByte> midi_log_;
  // What the board sent, at exact virtual times, for the synthesizer; kept
  // when a test clears the log.
  struct TimedByte {
    uint64_t units;
    uint8_t byte;
  };
  std::vector<TimedByte> synth_input_;
  bool script_mode_ = false;
  bool capture_failed_ = false;
};

}  // namespace stepstaff::platform
