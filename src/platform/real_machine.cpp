#include "platform/real_machine.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/host_midi.h"
#include "platform/keyboard.h"
#include "platform/pointer.h"

namespace stepstaff::platform {

namespace {

// Input arriving on another thread (MIDI) wakes the SDL wait with a user
// event; one outstanding wake-up is enough.
std::atomic<Uint32> wake_event_type{0};
std::atomic<bool> wake_pending{false};

void wake_sdl() {
  if (wake_event_type == 0 || wake_pending.exchange(true)) return;
  SDL_Event ev{};
  ev.type = wake_event_type;
  if (SDL_PushEvent(&ev) != 1) wake_pending = false;
}

bool have_display_env() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* v = std::getenv(name);
    if (v && *v) return true;
  }
  return false;
}

// Set once the process is ending through exit(): Xlib ends it so when the
// display goes away, and SDL must not be touched then.
std::atomic<bool> process_exiting{false};

}  // namespace

std::unique_ptr<Machine> make_real_machine(std::string* error) { return RealMachine::create(error); }

int64_t sleep_target_ns(int64_t deadline_ns, int64_t start_ns, uint64_t wake_us) {
  // wake_us is UINT64_MAX when nothing is due: no product may overflow.
  if (deadline_ns <= start_ns || wake_us >= static_cast<uint64_t>(deadline_ns - start_ns) / 1000) return deadline_ns;
  return start_ns + static_cast<int64_t>(wake_us) * 1000;
}

std::unique_ptr<RealMachine> RealMachine::create(std::string* error) {
  if (!have_display_env()) {
    *error = kNoDisplayMessage;
    return nullptr;
  }
  // Registered after the machine's holder exists, so it runs before the
  // holder destroys the machine.
  (void)has_machine();
  static const bool registered = (std::atexit([] { process_exiting = true; }), true);
  (void)registered;
  std::unique_ptr<RealMachine> m(new RealMachine);
  m->start_ns_ = monotonic_ns();
  m->alarm_ = std::make_unique<AlarmThread>(m->start_ns_);
  m->main_thread_ = std::this_thread::get_id();
  if (!m->open_window(error)) return nullptr;
  m->board_ = make_host_board();
  m->serial_ = make_host_serial();
  Uint32 type = SDL_RegisterEvents(1);
  wake_event_type = type == static_cast<Uint32>(-1) ? 0 : type;
  wake_pending = false;
  set_input_hook(wake_sdl);
  pointer().on_warp = [raw = m.get()](int x, int y) { raw->warp_host_pointer(x, y); };
  return m;
}

RealMachine::~RealMachine() { shutdown(); }

bool RealMachine::take_wake_event(const SDL_Event& ev) {
  if (wake_event_type == 0 || ev.type != wake_event_type) return false;
  wake_pending = false;
  return true;
}

void RealMachine::shutdown() {
  if (shut_down_) return;
  shut_down_ = true;
  set_input_hook(nullptr);
  wake_event_type = 0;
  timer_.stop();
  if (alarm_) alarm_->stop();
  if (board_) board_->close();
  if (serial_) serial_->close();
  // Ending through exit() (Xlib does so when the display goes away), SDL
  // would wait forever on a display that is gone, and other statics may
  // already be destroyed: leave the rest to the process's end.
  if (process_exiting) return;
  pointer().on_warp = nullptr;
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  SDL_Quit();
}

void RealMachine::exit_program(int code) {
  shutdown();
  std::fflush(nullptr);
  std::exit(code);
}

uint64_t RealMachine::now_us() { return static_cast<uint64_t>(monotonic_ns() - start_ns_) / 1000; }

void RealMachine::delay_ms(int ms) { run_until(monotonic_ns() + int64_t{std::max(ms, 0)} * 1'000'000, false); }

void RealMachine::wait_input(int max_ms) {
  run_until(monotonic_ns() + int64_t{std::max(max_ms, 0)} * 1'000'000, true);
}

void RealMachine::wait_idle(int, uint64_t since) {
  // Nothing is due but input and the program's own deadline, so the wait is
  // as long as it may be: an hour at most, after which the loop only looks
  // and sleeps again.
  int64_t end = monotonic_ns() + int64_t{3600} * 1'000'000'000;
  const uint64_t due = idle_deadline_us();
  if (due != UINT64_MAX) end = std::min(end, start_ns_ + static_cast<int64_t>(due) * 1000);
  run_until(end, true, since);
}

void RealMachine::pump() {
  if (shut_down_) return;
  poll_quit_signal();
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) handle_event(ev);
  uint64_t now = now_us();
  keyboard().update(now);
  present_if_due(now);
}

uint64_t RealMachine::next_wake_us(uint64_t now) {
  uint64_t t = UINT64_MAX;
  if (auto r = keyboard().next_repeat_us()) t = std::min(t, *r);
  bool changed = redraw_ || display().generation() != shown_generation_;
  // A redraw already due is being held back for the running delay: its end
  // is the time to look again, not now (which would spin).
  if (changed && last_present_us_ + kFrameUs > now) t = std::min(t, last_present_us_ + kFrameUs);
  if (text_blinks()) t = std::min(t, (now / kBlinkUs + 1) * kBlinkUs);
  return t;
}

void RealMachine::run_until(int64_t deadline_ns, bool early) { run_until(deadline_ns, early, input_serial()); }

void RealMachine::run_until(int64_t deadline_ns, bool early, uint64_t serial0) {
  uint64_t woken0 = wake_serial();
  uint64_t deadline = static_cast<uint64_t>(deadline_ns - start_ns_ + 999) / 1000;
  // Nested delays (a quit handler's, say) keep the outer deadline in force.
  uint64_t outer = delay_deadline_;
  delay_deadline_ = std::min(outer, deadline);
  for (;;) {
    pump();
    bool news = input_serial() != serial0 || wake_serial() != woken0;
    if (shut_down_ || (early && news) || monotonic_ns() >= deadline_ns) break;
    uint64_t now = now_us();
    int64_t until_ns = sleep_target_ns(deadline_ns, start_ns_, next_wake_us(now));
    int64_t ms = (until_ns - monotonic_ns()) / 1'000'000;
    if (ms >= 2) {
      // SDL's wait returns at once on a host event or a wake-up from another
      // thread (a quit signal's included); its millisecond timeout is kept
      // short of the deadline.
      SDL_Event ev;
      if (SDL_WaitEventTimeout(&ev, static_cast<int>(std::min<int64_t>(ms - 1, INT32_MAX)))) handle_event(ev);
    } else {
      timespec ts{static_cast<time_t>(until_ns / 1'000'000'000), static_cast<long>(until_ns % 1'000'000'000)};
      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
    }
  }
  delay_deadline_ = outer;
}

}  // namespace stepstaff::platform
