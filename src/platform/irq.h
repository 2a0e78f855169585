// The interrupt lock: handlers (timer tick, MIDI receive, mouse callback) run
// holding it, and code that "disables interrupts" takes it, so a handler never
// sees a half-made change. Recursive, so a guarded routine may call another.
#pragma once
#include <mutex>

namespace stepstaff::platform {

std::recursive_mutex& irq_mutex();

class IrqGuard {
 public:
  IrqGuard() { irq_mutex().lock(); }
  ~IrqGuard() { irq_mutex().unlock(); }
  IrqGuard(const IrqGuard&) = delete;
  IrqGuard& operator=(const IrqGuard&) = delete;
};

}  // namespace stepstaff::platform
