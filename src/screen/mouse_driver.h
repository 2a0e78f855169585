// The mouse driver as the program uses it: a queue of button and movement
// events filled by the driver's callback, and control of the driver's cursor.
#pragma once
#include <cstdint>

namespace stepstaff {

// Event codes of a queued record.
namespace mouse_code {
constexpr int16_t kNone = 0, kLeftReleased = 1, kRightReleased = 2, kLeftPressed = 3,
                  kRightPressed = 4, kMoved = 5;
}

struct MouseEvent {
  int16_t code = 0;
  int16_t x = 0, y = 0;
};

// Room for this many records, the end record included.
constexpr int kMouseQueueRecords = 200;

// 1 while the mouse is in use, -2 when not (no driver, or switched off).
extern int Mousef;

// -1 with a driver (callback installed, cursor shown), 0 without one.
int INIT_MOUSE();
void CLOSE_MOUSE();
// The oldest event, taken from the queue; code 0 when none is waiting. The
// record stays valid until the next call.
const MouseEvent* MOUSE_IN();
// Events to report: bit 0 moved, 1 left press, 2 left release, 3 right
// press, 4 right release.
void MOUSE_MODE(int mask);
void MOUSE_CURSOL(int sw);  // 1 shows the cursor, anything else hides it

// Hides the mouse cursor for a scope while the mouse is in use (and when is
// true), so drawing never mixes with the sprite; shown again on leaving.
class CursorHidden {
 public:
  explicit CursorHidden(bool when = true) : hidden_(when && Mousef == 1) {
    if (hidden_) MOUSE_CURSOL(-2);
  }
  ~CursorHidden() {
    if (hidden_) MOUSE_CURSOL(1);
  }
  CursorHidden(const CursorHidden&) = delete;
  CursorHidden& operator=(const CursorHidden&) = delete;

 private:
  bool hidden_;
};
void MOUSE_AREA(int x1, int y1, int x2, int y2);
void MOUSE_XY(int x, int y);
int MOUSE_POSX();
// Accepted for the program's sake; the host pointer keeps its own speed.
void MOUSE_SENS(int x, int y);
// pattern: 16 words screen mask, then 16 words cursor mask.
void MOUSE_SYMBOL(const uint16_t* pattern, int hot_x, int hot_y);
void MOUSE_PLANE(int n);

// Events waiting in the queue (tests).
int mouse_waiting();

}  // namespace stepstaff
