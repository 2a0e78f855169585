#include "platform/midi_framer.h"

namespace stepstaff::platform {

namespace {
// Data bytes after a status byte; -1 for bytes that are not a message start.
int data_length(uint8_t status) {
  if (status < 0xF0) {
    const uint8_t kind = status & 0xF0;
    return (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
  }
  switch (status) {
    case 0xF1: case 0xF3: return 1;
    case 0xF2: return 2;
    case 0xF6: return 0;
    default: return -1;  // F4, F5 undefined; F7 without F0
  }
}
}  // namespace

void MidiFramer::reset() {
  msg_.clear();
  running_ = 0;
  need_ = 0;
  exclusive_ = false;
  overlong_ = false;
}

std::span<const uint8_t> MidiFramer::finish() {
  need_ = 0;
  return {msg_.data(), msg_.size()};
}

std::span<const uint8_t> MidiFramer::push(uint8_t b) {
  if (b >= 0xF8) {
    realtime_ = b;
    return {&realtime_, 1};
  }
  if (exclusive_) {
    if (b < 0x80) {
      if (msg_.size() < kMaxExclusive) msg_.push_back(b);
      else overlong_ = true;
      return {};
    }
    exclusive_ = false;
    if (b == 0xF7 && !overlong_) {
      msg_.push_back(b);
      return finish();
    }
    msg_.clear();  // cut short (or too long): discarded
    if (b == 0xF7) return {};
  }
  if (b >= 0x80) {
    msg_.clear();
    need_ = 0;
    if (b == 0xF0) {
      running_ = 0;
      exclusive_ = true;
      overlong_ = false;
      msg_.push_back(b);
      return {};
    }
    const int len = data_length(b);
    running_ = b < 0xF0 ? b : 0;  // system messages cancel running status
    if (len < 0) return {};
    msg_.push_back(b);
    need_ = len;
    return need_ == 0 ? finish() : std::span<const uint8_t>{};
  }
  // A data byte.
  if (need_ == 0) {
    if (running_ == 0) return {};
    msg_.assign(1, running_);
    need_ = data_length(running_);
  }
  msg_.push_back(b);
  return --need_ == 0 ? finish() : std::span<const uint8_t>{};
}

}  // namespace stepstaff::platform
