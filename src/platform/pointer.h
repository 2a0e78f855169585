// The host pointer as the PC-98 mouse driver sees it: a position on the
// 640 x 400 screen kept inside a confinement rectangle, two buttons, and an
// event callback with the driver's condition mask (1 moved, 2 left pressed,
// 4 left released, 8 right pressed, 16 right released). The cursor sprite
// lives in the display.
#pragma once
#include <array>
#include <cstdint>
#include <functional>

namespace stepstaff::platform {

namespace pointer_event {
constexpr int kMoved = 1, kLeftPressed = 2, kLeftReleased = 4, kRightPressed = 8, kRightReleased = 16;
}

class Pointer {
 public:
  using Callback = std::function<void(int mask, int x, int y)>;

  bool present() const { return present_; }
  void set_present(bool p) { present_ = p; }

  // The callback runs holding the interrupt lock, for events in event_mask.
  void set_callback(Callback cb, int event_mask);
  void set_event_mask(int mask);
  void show(bool on);
  void confine(int x1, int y1, int x2, int y2);
  void warp(int x, int y);
  int x() const { return x_; }
  int y() const { return y_; }
  void set_shape(const std::array<uint16_t, 32>& shape, int hot_x, int hot_y);
  void set_plane(int n) { plane_ = n; }
  int plane() const { return plane_; }
  void reset();  // whole-screen area, arrow shape, hidden, no callback

  // Host side: where the host pointer is (screen pixels) and its buttons.
  void host_move(int x, int y);
  void host_button(bool left, bool pressed);
  // Called when the program moves the pointer, so the host pointer follows.
  std::function<void(int x, int y)> on_warp;

 private:
  void emit(int mask);
  bool present_ = true;
  Callback callback_;
  int mask_ = 0;
  int x_ = 0, y_ = 0;
  int x1_ = 0, y1_ = 0, x2_ = 639, y2_ = 399;
  int plane_ = 3;
};

Pointer& pointer();

}  // namespace stepstaff::platform
