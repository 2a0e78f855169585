// The real machine: an SDL window showing the display, SDL keyboard and
// mouse input, the timer thread and the host's MIDI ports. Everything SDL
// runs on the program's thread; only the timer and MIDI run beside it.
#pragma once
#include <SDL2/SDL.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "platform/machine.h"
#include "platform/real_machine_layout.h"
#include "platform/alarm_thread.h"
#include "platform/timer_thread.h"

namespace stepstaff::platform {

// Where a wait sleeps to: the deadline, or sooner when the machine must look
// again at wake_us (microseconds since start_ns; UINT64_MAX for never).
int64_t sleep_target_ns(int64_t deadline_ns, int64_t start_ns, uint64_t wake_us);

constexpr const char* kNoDisplayMessage = "no display: set DISPLAY or run under Xvfb (xvfb-run -a stepstaff)";

class RealMachine : public Machine {
 public:
  // Opens the window; null with the reason in error when there is no display.
  static std::unique_ptr<RealMachine> create(std::string* error);
  ~RealMachine() override;

  std::string name() const override { return "real"; }
  IntervalTimer& timer() override { return timer_; }
  Alarm& alarm() override { return *alarm_; }
  MidiDevice& board() override { return *board_; }
  MidiDevice& serial() override { return *serial_; }

  void delay_ms(int ms) override;
  void wait_input(int max_ms) override;
  void wait_idle(int max_ms, uint64_t since) override;
  void pump() override;
  uint64_t now_us() override;
  [[noreturn]] void exit_program(int code) override;

 private:
  static constexpr uint64_t kFrameUs = 1'000'000 / 60;  // at most 60 redraws a second
  static constexpr uint64_t kBlinkUs = 500'000;  // half a blink cycle of the text plane
  // A redraw that would overrun a delay waits for its end, but never longer.
  static constexpr uint64_t kMaxStaleUs = 100'000;

  RealMachine() = default;
  bool open_window(std::string* error);
  void shutdown();

  // Runs the machine until the monotonic clock reaches deadline_ns, or until
  // input arrives when early.
  void run_until(int64_t deadline_ns, bool early);
  void run_until(int64_t deadline_ns, bool early, uint64_t input_since);
  // When the loop must look again even without host events.
  uint64_t next_wake_us(uint64_t now);

  // real_machine_window.cpp
  bool blink_phase(uint64_t now) const;
  // Whether any text cell blinks, so that blink edges need a redraw.
  bool text_blinks();
  void present_if_due(uint64_t now);
  void present();
  Viewport mouse_viewport() const;
  void warp_host_pointer(int x, int y);

  // The user event that input on another thread pushes to wake the wait;
  // taking it allows the next wake-up.
  static bool take_wake_event(const SDL_Event& ev);

  // real_machine_events.cpp
  void handle_event(const SDL_Event& ev);
  void key_down(const SDL_KeyboardEvent& k);
  void key_up(const SDL_KeyboardEvent& k);
  void release_all_keys();
  void pointer_at(int wx, int wy);
  // The host reports each warp of its pointer as a movement, often after
  // the program has moved it on again: those echoes are not the user's.
  struct Warp {
    int wx, wy;
    uint64_t at_us;
  };
  std::vector<Warp> warps_;
  bool warp_echo(int wx, int wy);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::vector<uint32_t> frame_;
  uint64_t shown_generation_ = ~uint64_t{0};
  bool shown_blink_ = false;
  uint64_t blink_checked_generation_ = ~uint64_t{0};
  bool text_blinks_ = false;
  bool redraw_ = true;  // the window lost its picture (exposed, resized)
  uint64_t last_present_us_ = 0;
  bool presented_ = false;
  uint64_t present_cost_us_ = 0;    // a running estimate of one redraw
  uint64_t delay_deadline_ = UINT64_MAX;  // of the delay running now

  TimerThread timer_;
  std::unique_ptr<AlarmThread> alarm_;
  std::unique_ptr<MidiDevice> board_, serial_;
  int64_t start_ns_ = 0;
  std::thread::id main_thread_;
  bool shut_down_ = false;

  std::bitset<SDL_NUM_SCANCODES> sdl_down_;
  std::array<uint8_t, 256> held_{};  // host keys down per PC-98 scan code
  bool caps_on_ = false, kana_on_ = false;
};

}  // namespace stepstaff::platform
