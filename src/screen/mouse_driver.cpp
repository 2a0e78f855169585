#include "screen/mouse_driver.h"

#include <algorithm>
#include <array>

#include "platform/irq.h"
#include "platform/pointer.h"

namespace stepstaff {

int Mousef = -2;

namespace {

namespace pf = platform;

// Records in arrival order, ended by a record with code 0. Once all but the
// end slot are taken, new events are dropped rather than written past it.
std::array<MouseEvent, kMouseQueueRecords> queue{};
int waiting = 0;
MouseEvent head;

int16_t code_for(int mask) {
  switch (mask) {
    case pf::pointer_event::kMoved: return mouse_code::kMoved;
    case pf::pointer_event::kLeftPressed: return mouse_code::kLeftPressed;
    case pf::pointer_event::kLeftReleased: return mouse_code::kLeftReleased;
    case pf::pointer_event::kRightPressed: return mouse_code::kRightPressed;
    case pf::pointer_event::kRightReleased: return mouse_code::kRightReleased;
    default: return mouse_code::kNone;
  }
}

// Runs holding the interrupt lock (the pointer calls it so).
void on_event(int mask, int x, int y) {
  int16_t code = code_for(mask);
  if (code == mouse_code::kNone || waiting >= kMouseQueueRecords - 1) return;
  queue[waiting] = {code, int16_t(x), int16_t(y)};
  queue[++waiting] = {};
}

void empty_queue() {
  pf::IrqGuard g;
  waiting = 0;
  queue[0] = {};
}

}  // namespace

int INIT_MOUSE() {
  empty_queue();
  auto& p = pf::pointer();
  p.reset();
  if (!p.present()) return 0;
  p.set_callback(on_event, 0x1F);
  p.set_plane(3);
  p.show(true);
  return -1;
}

void CLOSE_MOUSE() {
  auto& p = pf::pointer();
  p.show(false);
  p.set_event_mask(0);
}

const MouseEvent* MOUSE_IN() {
  pf::IrqGuard g;
  head.code = mouse_code::kNone;
  if (waiting > 0) {
    head = queue[0];
    std::copy(queue.begin() + 1, queue.begin() + waiting + 1, queue.begin());
    --waiting;
  }
  return &head;
}

void MOUSE_MODE(int mask) { pf::pointer().set_event_mask(mask & 0x1F); }
void MOUSE_CURSOL(int sw) { pf::pointer().show(sw == 1); }
void MOUSE_AREA(int x1, int y1, int x2, int y2) { pf::pointer().confine(x1, y1, x2, y2); }
void MOUSE_XY(int x, int y) { pf::pointer().warp(x, y); }
int MOUSE_POSX() { return pf::pointer().x(); }
void MOUSE_SENS(int, int) {}

void MOUSE_SYMBOL(const uint16_t* pattern, int hot_x, int hot_y) {
  if (!pattern) return;
  std::array<uint16_t, 32> shape;
  std::copy(pattern, pattern + 32, shape.begin());
  pf::pointer().set_shape(shape, hot_x, hot_y);
}

void MOUSE_PLANE(int n) { pf::pointer().set_plane(n); }

int mouse_waiting() {
  pf::IrqGuard g;
  return waiting;
}

}  // namespace stepstaff
