// The machine the program runs on: the real one (an SDL window, MIDI ports,
// a timer thread) or the simulated one (headless, on virtual time, fed by a
// script). The program reaches every hardware service through machine().
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/alarm.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/midi_device.h"
#include "platform/pointer.h"
#include "platform/timer.h"

namespace stepstaff::platform {

class Machine {
 public:
  virtual ~Machine() = default;
  virtual std::string name() const = 0;  // "real" or "sim"

  virtual IntervalTimer& timer() = 0;
  // A machine without one of its own gives an alarm that never rings.
  virtual Alarm& alarm() {
    static SilentAlarm none;
    return none;
  }
  virtual MidiDevice& board() = 0;
  virtual MidiDevice& serial() = 0;

  // Millisecond delay. While it runs the machine stays live: host events are
  // taken, the screen is shown, due interrupts run (on the sim, virtual time
  // passes and scripted events and timer periods run in order).
  virtual void delay_ms(int ms) = 0;
  // Like delay_ms, but returns early when a key, a mouse event or a MIDI byte
  // arrives. Used by blocking reads and the main loop's pacing.
  virtual void wait_input(int max_ms) = 0;
  // The wait of a pass with nothing to do until input comes: a machine whose
  // time is the host's may sleep past max_ms until a key, a pointer event, a
  // MIDI byte, a signal or its own screen work wakes it. since is the
  // input_serial() taken before the caller last looked at its input, so
  // input that came after the look ends the wait at once.
  virtual void wait_idle(int max_ms, uint64_t since) {
    (void)since;
    wait_input(max_ms);
  }
  // Takes host events and shows the screen if it changed; returns at once.
  virtual void pump() = 0;
  // Microseconds since the machine started (virtual time on the sim).
  virtual uint64_t now_us() = 0;
  // Ends the process with code after the machine has finished its own work.
  [[noreturn]] virtual void exit_program(int code) = 0;
};

Machine& machine();
// Installs the machine the program runs on; the previous one is destroyed.
void install_machine(std::unique_ptr<Machine> m);
bool has_machine();

// A time (in now_us) by which an idle wait ends even when no input comes:
// the program's own deadline, such as a pending file write. UINT64_MAX (the
// start value) for none.
void set_idle_deadline_us(uint64_t t);
uint64_t idle_deadline_us();

// Input arrival (a key, a pointer event, a MIDI byte) bumps a counter, so a
// waiting wait_input can return early; the hook lets a machine wake itself.
void signal_input();
uint64_t input_serial();
void set_input_hook(void (*hook)());
// News that is not input (a device lost) ends a real machine's idle wait, so
// the loop shows it; it does not count as input, so a wait_input on the sim
// keeps its length.
void wake_machine();
uint64_t wake_serial();

// What closing the window does: the program sets its shutdown here. Unset,
// the machine ends the process with code 0.
void set_quit_handler(void (*handler)());
[[noreturn]] void request_quit();
// Closing the window: the close handler when one is set (it may ask first
// and return to go on), else request_quit. A close while the handler runs is
// ignored.
void set_close_handler(void (*handler)());
void window_closed();

// SIGTERM, SIGINT and SIGHUP end the program as its own quit does, in any
// state: the handler only notes the signal and wakes the machine, which
// calls request_quit the next time it takes host events (a dialog's wait
// included). Called first thing, so a signal during start-up counts too;
// calling it again (a new run of the program in tests) is harmless.
void catch_quit_signals();
// The machines call this where they take host events.
void poll_quit_signal();

}  // namespace stepstaff::platform

namespace stepstaff::platform {

// The real machine: an SDL window and the host's MIDI ports. Null, with the
// reason in error, when there is no display.
std::unique_ptr<Machine> make_real_machine(std::string* error);
// The simulated machine run by the script at path ("" for none: tests drive
// it through SimMachine's own interface). Null, with the reason in error,
// when the script cannot be read or has an error (error names the line).
std::unique_ptr<Machine> make_sim_machine(const std::string& script_path, std::string* error);

}  // namespace stepstaff::platform
