#include "platform/sim_machine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/irq.h"
#include "platform/keyboard.h"
#include "platform/pointer.h"

namespace stepstaff::platform {

// ---- MIDI devices ---------------------------------------------------------

bool SimMidiDevice::open() {
  if (!present_) {
    set_message("no MIDI interface board");
    return false;
  }
  open_ = true;
  return true;
}

void SimMidiDevice::send(uint8_t byte) {
  if (present_) owner_->log_midi(id_, byte);
}

void SimMidiDevice::receive(uint8_t byte) {
  if (open_) deliver(byte);
}

// ---- interval timer -------------------------------------------------------

void SimTimer::catch_up() {
  if (period_ == 0 || next_ == UINT64_MAX) return;
  while (next_ < *now_) {
    // The first skipped boundary takes any new count; the rest are uniform.
    if (has_pending_) {
      period_ = uint64_t(pending_) * kSimUnitsPerTimerClock;
      has_pending_ = false;
      if (period_ == 0) {
        next_ = UINT64_MAX;
        return;
      }
      next_ += period_;
      continue;
    }
    uint64_t missed = (*now_ - next_ + period_ - 1) / period_;
    next_ += missed * period_;
  }
}

void SimTimer::set_handler(std::function<void()> handler) {
  run_quiet_until(*now_);
  quiet_ = 0;
  catch_up();
  handler_ = std::move(handler);
  probe_ = nullptr;  // it spoke for the handler that goes
}

void SimTimer::set_masked(bool m) {
  run_quiet_until(*now_);
  quiet_ = 0;
  catch_up();
  masked_ = m;
}

void SimTimer::set_quiet_probe(std::function<uint64_t()> probe) {
  run_quiet_until(*now_);
  quiet_ = 0;
  probe_ = std::move(probe);
}

void SimTimer::set_count(uint32_t count) {
  // The periods that ended before now counted with the old count; whoever
  // reprograms may make the rest act (a carried fraction), so they are
  // called on time again until the handler says otherwise.
  run_quiet_until(*now_);
  quiet_ = 0;
  catch_up();
  count_ = count;
  if (count == 0) {  // a zero count stops the timer at once
    period_ = 0;
    next_ = UINT64_MAX;
    has_pending_ = false;
    return;
  }
  if (period_ == 0 || next_ == UINT64_MAX) {
    period_ = uint64_t(count) * kSimUnitsPerTimerClock;
    next_ = *now_ + period_;
    has_pending_ = false;
  } else {
    pending_ = count;
    has_pending_ = true;
  }
}

uint64_t SimTimer::next_due() {
  if (!active()) return UINT64_MAX;
  // A count written in the last period's handler reloads at next_; the
  // quiet periods write none, so each lasts that long.
  const uint64_t p = has_pending_ ? uint64_t(pending_) * kSimUnitsPerTimerClock : period_;
  return next_ + quiet_ * p;
}

void SimTimer::end_period() {
  // The reload at this boundary takes a count written during the last period.
  if (has_pending_) {
    period_ = uint64_t(pending_) * kSimUnitsPerTimerClock;
    has_pending_ = false;
  }
  next_ += period_;
  IrqGuard g;
  if (!masked_ && handler_) handler_();
}

void SimTimer::run_quiet_until(uint64_t t) {
  while (quiet_ > 0 && active() && next_ <= t) {
    --quiet_;
    end_period();
  }
}

void SimTimer::fire() {
  run_quiet_until(UINT64_MAX);
  quiet_ = 0;
  end_period();
  IrqGuard g;
  if (probe_ && use_probe_ && active()) quiet_ = probe_();
}

void SimAlarm::arm(uint64_t at_us) { at_ = std::max(at_us * kSimUnitsPerUs, *now_); }

void SimAlarm::fire() {
  at_ = UINT64_MAX;
  IrqGuard g;
  if (handler_) handler_();
}

// ---- the machine ----------------------------------------------------------

SimMachine::SimMachine() { pointer().set_present(true); }

SimMachine::~SimMachine() = default;

void SimMachine::schedule_units(uint64_t at, Action a) {
  events_.emplace(at, std::move(a));  // equal keys keep their insertion order
}

bool SimMachine::run_until(uint64_t target, bool stop_on_input) {
  const uint64_t serial = input_serial();
  idle_pumps_ = 0;
  poll_quit_signal();
  for (;;) {
    const uint64_t t_timer = timer_.next_due();
    const uint64_t t_alarm = alarm_.next_due();
    const uint64_t t_event = events_.empty() ? UINT64_MAX : events_.begin()->first;
    const auto repeat = keyboard().next_repeat_us();
    const uint64_t t_key = repeat ? *repeat * kSimUnitsPerUs : UINT64_MAX;
    const uint64_t t = std::min({t_timer, t_alarm, t_event, t_key});
    if (t > target) break;
    now_ = std::max(now_, t);
    if (t_timer == t) {
      timer_.fire();
    } else {
      // Quiet periods that ended by now come first, as they would on time.
      timer_.run_quiet_until(t);
      if (t_alarm == t) {
        alarm_.fire();
      } else if (t_event == t) {
        Action a = std::move(events_.begin()->second);
        events_.erase(events_.begin());
        a();
      } else {
        keyboard().update(now_us());
      }
    }
    poll_quit_signal();
    if (stop_on_input && input_serial() != serial) {
      timer_.run_quiet_until(now_);
      return true;
    }
  }
  now_ = std::max(now_, target);
  timer_.run_quiet_until(now_);
  return false;
}

void SimMachine::delay_ms(int ms) { run_until(now_ + uint64_t(std::max(ms, 0)) * kSimUnitsPerMs, false); }

void SimMachine::wait_input(int max_ms) {
  // A key held with no release scheduled would repeat for ever: that starves too.
  if (!script_mode_ && events_.empty()) throw SimStarved();
  run_until(now_ + uint64_t(std::max(max_ms, 0)) * kSimUnitsPerMs, true);
}

void SimMachine::pump() {
  poll_quit_signal();
  if (++idle_pumps_ < 1000) return;
  wait_input(1);
}

void SimMachine::advance_us(uint64_t us) { run_until(now_ + us * kSimUnitsPerUs, false); }

void SimMachine::exit_program(int code) {
  if (!script_mode_) throw SimExit{code};
  std::fflush(nullptr);
  std::_Exit(code);
}

void SimMachine::finish_script() {
  exit_program(capture_failed_ ? 1 : 0);
  std::abort();  // exit_program never returns
}

void SimMachine::note_capture_failure(const std::string& message) {
  std::fprintf(stderr, "stepstaff: %s\n", message.c_str());
  capture_failed_ = true;
}

void SimMachine::key_down(uint8_t scan) { keyboard().press(scan, now_us()); }
void SimMachine::key_up(uint8_t scan) { keyboard().release(scan, now_us()); }

void SimMachine::schedule_key(uint64_t at_us, uint8_t scan, const std::vector<uint8_t>& modifiers,
                              int hold_ms) {
  schedule(at_us, [this, scan, modifiers] {
    for (uint8_t m : modifiers) key_down(m);
    key_down(scan);
  });
  schedule(at_us + uint64_t(hold_ms) * 1000, [this, scan, modifiers] {
    key_up(scan);
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) key_up(*it);
  });
}

void SimMachine::inject_midi(const std::vector<uint8_t>& bytes) {
  for (uint8_t b : bytes) {
    board_.receive(b);
    serial_.receive(b);
  }
}

}  // namespace stepstaff::platform
