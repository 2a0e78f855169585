// A one-shot alarm on the machine's clock: the handler runs once, holding
// the interrupt lock, when now_us() reaches the time it was armed for.
// Handlers that pace themselves by an outside clock (slave playback between
// two incoming MIDI clocks) arm it from under the lock, the handler too.
#pragma once
#include <cstdint>

namespace stepstaff::platform {

class Alarm {
 public:
  virtual ~Alarm() = default;
  // Null: none. Set before arming.
  virtual void set_handler(void (*handler)()) = 0;
  // Rings at at_us (now_us() time), at once when that has passed; an arming
  // replaces the one before.
  virtual void arm(uint64_t at_us) = 0;
  virtual void disarm() = 0;
};

// The alarm of a machine that has none: it never rings, so whoever relies on
// it falls back on what their outside clock alone gives.
class SilentAlarm : public Alarm {
 public:
  void set_handler(void (*)()) override {}
  void arm(uint64_t) override {}
  void disarm() override {}
};

}  // namespace stepstaff::platform
