// Turns a MIDI byte stream into whole messages for APIs that take messages:
// running status is expanded (every message carries its status), exclusive
// messages are collected from F0 to F7, and real-time bytes (F8-FF) come out
// at once as messages of their own, even from inside another message.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace stepstaff::platform {

class MidiFramer {
 public:
  // Exclusive messages longer than this are dropped whole.
  static constexpr size_t kMaxExclusive = 65536;

  // Takes one byte; returns the message it finishes (valid until the next
  // call), or an empty span. An exclusive message cut short by a status byte,
  // data bytes without a status and undefined system bytes are discarded.
  std::span<const uint8_t> push(uint8_t byte);
  void reset();

 private:
  std::span<const uint8_t> finish();

  std::vector<uint8_t> msg_;
  uint8_t running_ = 0;  // channel status for data bytes that come without one
  int need_ = 0;         // data bytes still due in msg_
  bool exclusive_ = false;
  bool overlong_ = false;
  uint8_t realtime_ = 0;
};

}  // namespace stepstaff::platform
