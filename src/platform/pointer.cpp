#include "platform/pointer.h"

#include <algorithm>

#include "platform/display.h"
#include "platform/irq.h"
#include "platform/machine.h"

namespace stepstaff::platform {

namespace {
// The driver's default arrow: screen mask, then cursor mask.
constexpr std::array<uint16_t, 32> kArrow = {
    0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F,
    0x003F, 0x007F, 0x01FF, 0x10FF, 0x30FF, 0xF87F, 0xF87F, 0xFC7F,
    0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00,
    0x7F80, 0x7C00, 0x6C00, 0x4600, 0x0600, 0x0300, 0x0300, 0x0000};
}  // namespace

Pointer& pointer() {
  static Pointer p;
  return p;
}

void Pointer::reset() {
  IrqGuard g;
  callback_ = nullptr;
  mask_ = 0;
  x1_ = 0, y1_ = 0, x2_ = 639, y2_ = 399;
  plane_ = 3;
  auto& s = display().sprite;
  s.shape = kArrow;
  s.hot_x = s.hot_y = 0;
  s.shown = false;
  display().touch();
}

void Pointer::set_callback(Callback cb, int event_mask) {
  IrqGuard g;
  callback_ = std::move(cb);
  mask_ = event_mask;
}

void Pointer::set_event_mask(int mask) {
  IrqGuard g;
  mask_ = mask;
}

void Pointer::show(bool on) {
  auto& s = display().sprite;
  if (s.shown != on) {
    s.shown = on;
    display().touch();
  }
}

void Pointer::confine(int x1, int y1, int x2, int y2) {
  x1_ = std::clamp(std::min(x1, x2), 0, 639);
  x2_ = std::clamp(std::max(x1, x2), 0, 639);
  y1_ = std::clamp(std::min(y1, y2), 0, 399);
  y2_ = std::clamp(std::max(y1, y2), 0, 399);
  warp(x_, y_);
}

void Pointer::warp(int x, int y) {
  x_ = std::clamp(x, x1_, x2_);
  y_ = std::clamp(y, y1_, y2_);
  auto& s = display().sprite;
  s.x = x_;
  s.y = y_;
  display().touch();
  if (on_warp) on_warp(x_, y_);
}

void Pointer::set_shape(const std::array<uint16_t, 32>& shape, int hot_x, int hot_y) {
  auto& s = display().sprite;
  s.shape = shape;
  s.hot_x = hot_x;
  s.hot_y = hot_y;
  display().touch();
}

void Pointer::host_move(int x, int y) {
  int nx = std::clamp(x, x1_, x2_), ny = std::clamp(y, y1_, y2_);
  if (nx == x_ && ny == y_) return;
  x_ = nx;
  y_ = ny;
  auto& s = display().sprite;
  s.x = x_;
  s.y = y_;
  display().touch();
  emit(pointer_event::kMoved);
}

void Pointer::host_button(bool left, bool pressed) {
  using namespace pointer_event;
  emit(left ? (pressed ? kLeftPressed : kLeftReleased) : (pressed ? kRightPressed : kRightReleased));
}

void Pointer::emit(int mask) {
  {
    IrqGuard g;
    if (callback_ && (mask_ & mask)) callback_(mask, x_, y_);
  }
  signal_input();
}

}  // namespace stepstaff::platform
