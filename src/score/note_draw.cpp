// Notes, rests, accidental signs and ledger lines at a time position.
#include "score/accidentals.h"
#include "score/view.h"
#include <cstddef>
#include <initializer_list>

#include "score/glyphs.h"
#include "score/staff.h"
#include "screen/color.h"
#include "screen/gdriver.h"

namespace stepstaff {

namespace {

constexpr int kRest = 0x80;
constexpr int kHighestIndex = 60;

template <std::size_t N>
void put_sign(const int16_t (&table)[N], int x, int y) {
  int limit = table[0] < static_cast<int>(N) ? table[0] : static_cast<int>(N);
  for (int i = 1; i + 1 < limit; i += 2) GPSET(x + table[i], y + table[i + 1], C_onp);
}

void ledger(int x, int y) { GLINE(x, y, x + 11, y); }

}  // namespace

void sharp_on(int x, int y) { put_sign(Shs, x - 5, y + 2); }
void natural_on(int x, int y) { put_sign(Nts, x - 5, y + 2); }
void flat_on(int x, int y) { put_sign(Fls, x - 5, y + 1); }

void l_line(int x, int dk) {
  GLINECOLOR(C_line);
  for (int k = (4 - dk) / 2; k >= 1; --k) ledger(x, 95 + kLinePitch * k);
}

void u_line(int x, int dk) {
  GLINECOLOR(C_line);
  for (int k = (dk - 24) / 2; k >= 1; --k) ledger(x, kUpperTop - kLinePitch * k);
}

void set_kyuf(int x, int onp) {
  if (onp < 0 || onp > 10) return;
  const uint8_t* e = Kyuf[onp];
  for (int i = 0; i < e[0]; ++i) GPSET(x + e[1 + 2 * i], kRestTop + e[2 + 2 * i], C_onp);
}

void set_onp(long xn, const ONP* cur, int up_down) {
  bool rest = cur->note == kRest;
  int index = Oct * 12 + cur->note;
  if (!rest && (index < 0 || index > kHighestIndex)) return;
  int x = static_cast<int>(step_x(xn)) + 4;
  if (rest) {
    set_kyuf(x, cur->onp);
    return;
  }
  int dk = Dnk_code[index];
  int y = staff_y(dk);
  switch (hanon(cur->note)) {
    case kSharp: sharp_on(x, y); break;
    case kFlat: y = staff_y(++dk); flat_on(x, y); break;
    case kNatural: natural_on(x, y); break;
    case kRaised: y = staff_y(++dk); break;
    default: break;
  }
  if (dk <= 2) l_line(x, dk);
  if (dk >= 26) u_line(x, dk);
  if (dk == 14) {
    GLINECOLOR(C_line);
    ledger(x, kMiddleLine);
  }
  if (cur->onp < 0 || cur->onp > 10) return;
  const uint8_t* e = Onpu[up_down == 1 ? cur->onp : cur->onp + 11];
  int count = cur->st != 0 ? e[0] : e[1];
  for (int i = 0; i < count; ++i) GPSET(x + e[2 + 2 * i], y + e[3 + 2 * i], C_onp);
}

}  // namespace stepstaff
