#include "platform/keyboard.h"

#include "platform/machine.h"

namespace stepstaff::platform {

namespace {
constexpr uint64_t kRepeatDelayUs = uint64_t(Keyboard::kRepeatDelayMs) * 1000;
constexpr uint64_t kRepeatPeriodUs = uint64_t(Keyboard::kRepeatPeriodMs) * 1000;

int modifier_bit(uint8_t s) {
  switch (s) {
    case scan::kShiftKey: return shift_bits::kShift;
    case scan::kCapsKey: return shift_bits::kCaps;
    case scan::kKanaKey: return shift_bits::kKana;
    case scan::kGrphKey: return shift_bits::kGrph;
    case scan::kCtrlKey: return shift_bits::kCtrl;
    default: return 0;
  }
}
}  // namespace

Keyboard& keyboard() {
  static Keyboard k;
  return k;
}

int Keyboard::peek_scan() {
  std::lock_guard<std::mutex> g(mutex_);
  while (!buffer_.empty() && buffer_.front().for_console) buffer_.pop_front();
  if (!buffer_.empty()) return buffer_.front().data.scan;
  if (held_ >= 0 && !held_taken_) return key_data_for(uint8_t(held_), shift_).scan;
  return 0;
}

int Keyboard::peek_raw() {
  std::lock_guard<std::mutex> g(mutex_);
  while (!buffer_.empty() && buffer_.front().for_console) buffer_.pop_front();
  if (!buffer_.empty()) return buffer_.front().raw;
  if (held_ >= 0 && !held_taken_) return held_;
  return -1;
}

int Keyboard::shift_state() {
  std::lock_guard<std::mutex> g(mutex_);
  return shift_;
}

void Keyboard::reset() {
  std::lock_guard<std::mutex> g(mutex_);
  buffer_.clear();
}

void Keyboard::take_locked(const Entry& e) {
  ++takes_;
  if (held_ < 0 || e.raw != held_) return;
  held_taken_ = true;
  for (Entry& x : buffer_)
    if (x.raw == held_) x.for_console = true;
}

bool Keyboard::has_key() {
  std::lock_guard<std::mutex> g(mutex_);
  if (buffer_.empty()) return false;
  buffer_.front().for_console = true;
  take_locked(buffer_.front());
  return true;
}

KeyData Keyboard::read() {
  std::lock_guard<std::mutex> g(mutex_);
  if (buffer_.empty()) return {};
  Entry e = buffer_.front();
  buffer_.pop_front();
  take_locked(e);
  return e.data;
}

uint64_t Keyboard::console_takes() {
  std::lock_guard<std::mutex> g(mutex_);
  return takes_;
}

void Keyboard::push_locked(uint8_t scan_code) {
  // A full buffer drops the key, as the BIOS does.
  if (buffer_.size() < size_t(kBufferSize))
    buffer_.push_back({key_data_for(scan_code, shift_), scan_code, held_taken_ && scan_code == held_});
}

void Keyboard::press(uint8_t scan_code, uint64_t now_us) {
  {
    std::lock_guard<std::mutex> g(mutex_);
    if (int bit = modifier_bit(scan_code)) {
      shift_ |= bit;
    } else if (held_ != scan_code) {
      // A host's own auto-repeat of the held key is ignored: repeats are ours.
      held_ = scan_code;
      held_taken_ = false;
      push_locked(scan_code);
      next_repeat_ = now_us + kRepeatDelayUs;
    }
  }
  signal_input();
}

void Keyboard::release(uint8_t scan_code, uint64_t) {
  {
    std::lock_guard<std::mutex> g(mutex_);
    if (int bit = modifier_bit(scan_code))
      shift_ &= ~bit;
    else if (held_ == scan_code)
      held_ = -1, held_taken_ = false;
  }
  signal_input();
}

void Keyboard::update(uint64_t now_us) {
  bool added = false;
  {
    std::lock_guard<std::mutex> g(mutex_);
    while (held_ >= 0 && next_repeat_ <= now_us) {
      push_locked(uint8_t(held_));
      next_repeat_ += kRepeatPeriodUs;
      added = true;
    }
  }
  if (added) signal_input();
}

std::optional<uint64_t> Keyboard::next_repeat_us() {
  std::lock_guard<std::mutex> g(mutex_);
  if (held_ < 0) return std::nullopt;
  return next_repeat_;
}

void Keyboard::clear_all() {
  std::lock_guard<std::mutex> g(mutex_);
  buffer_.clear();
  shift_ = 0;
  held_ = -1;
  held_taken_ = false;
  next_repeat_ = 0;
}

}  // namespace stepstaff::platform
