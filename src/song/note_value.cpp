#include "song/note_value.h"

#include "song/song_info.h"

namespace stepstaff {

const int16_t Onty_code[10] = {96, 72, 48, 36, 24, 18, 12, 9, 6, 3};
ONP Cur;

void reset_template() {
  Cur = ONP{};
  Cur.level = 100;
  Cur.st = 12;
  Cur.onp = 6;
  Cur.gt = get_gt(2, Cur.st);
}

namespace {
bool Gate_kept = false;
}  // namespace

uint16_t get_gt(int kont, long st) {
  long gt = 0;
  switch (kont) {
    case 1: gt = st / 3; break;
    case 2: gt = 2 * st / 3; break;
    case 3: gt = st + 1; break;
    default: break;
  }
  // A record holds 14 bits of gate; longer ones stay at the longest.
  if (gt > kMaxGate) {
    Gate_kept = true;
    gt = kMaxGate;
  }
  return static_cast<uint16_t>(gt);
}

bool gate_was_kept() {
  bool was = Gate_kept;
  Gate_kept = false;
  return was;
}

int get_kont(uint16_t gt, long st) {
  if (gt > st) return 3;
  if (3L * gt > st) return 2;
  return 1;
}

int onp_onty(int32_t onty) {
  // A file may bring a Division below 24; such a quotient counts as 1.
  int per = Division / 24;
  if (per < 1) per = 1;
  int32_t n = onty / per;
  static const int kLimits[9] = {3, 6, 9, 12, 18, 24, 36, 48, 72};
  for (int i = 0; i < 9; ++i)
    if (n <= kLimits[i]) return 9 - i;
  return 0;
}

long onty_step(int onp) { return static_cast<long>(Onty_code[onp]) * Division / 24; }

}  // namespace stepstaff
