// The interval timer: a handler called once a period, the period given as a
// count of a 2.4576 MHz clock (the full 32-bit count is used). The handler
// runs holding the interrupt lock.
#pragma once
#include <cstdint>
#include <functional>

namespace stepstaff::platform {

constexpr uint64_t kTimerClockHz = 2457600;

class IntervalTimer {
 public:
  virtual ~IntervalTimer() = default;
  virtual void set_handler(std::function<void()> handler) = 0;  // empty: none
  // A new count takes effect from the next period.
  virtual void set_count(uint32_t count) = 0;
  virtual void set_masked(bool masked) = 0;
  virtual bool masked() const = 0;
  // How long after its period's end the handler running now was called
  // (a thread wakes late; the simulated timer never does).
  virtual uint64_t late_us() const { return 0; }
  // Told after each call of the handler (under the interrupt lock): how many
  // of the following periods will only count, sending nothing and writing no
  // count. A timer may then sleep through them and call the handler for
  // them at once when the next period that acts is due, or sooner when
  // anything changes the timer. Empty: every period is called on time.
  // A probe belongs to its handler: setting a handler removes it.
  virtual void set_quiet_probe(std::function<uint64_t()> probe) { (void)probe; }
};

}  // namespace stepstaff::platform
