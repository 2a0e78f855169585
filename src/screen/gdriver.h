// The graphics operations on the 640 x 400 plane. Coordinates are relative to
// the viewport's top-left corner; every pixel that falls outside the plane is
// dropped, so no operation writes outside it.
#pragma once
#include <cstdint>

namespace stepstaff {

struct viewporttype {
  int left = 0, top = 0, right = 639, bottom = 399;
};

void GINIT(void* work_area);
void GMODE();
void GVIEWPORT(int x1, int y1, int x2, int y2);
void GVIEWSETTING(viewporttype* vp);
void GLINECOLOR(int c);
void GFILLCOLOR(int c);
void GBACKCOLOR(int c);
void GCLEAR();
void GPSET(int x, int y, int c);
void GLINE(int x1, int y1, int x2, int y2);
void GMOVE(int x, int y);
void GMOVEREL(int dx, int dy);
void GLINEREL(int dx, int dy);
void GBAR(int x1, int y1, int x2, int y2);
// buf: a 16-bit capacity word, then the image (see gimagesize).
void GGETIMAGE(int x1, int y1, int x2, int y2, void* buf);
constexpr int kPutReplace = 0;
constexpr int kPutXor = 4;
void GPUTIMAGE(int x, int y, const void* buf, int mode);
void GPALETTE(int n, int red, int green, int blue);
void GONOFF(int sw);

}  // namespace stepstaff
