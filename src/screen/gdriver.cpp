#include "screen/gdriver.h"

#include <algorithm>
#include <cstdint>

#include "platform/display.h"
#include "screen/image_layout.h"

namespace stepstaff {

namespace {

namespace pf = platform;

struct DrawState {
  viewporttype vp;
  int line_color = 1;
  int fill_color = 2;
  int back_color = 0;
  int cur_x = 0, cur_y = 0;
};

DrawState state;

// Arguments beyond this cannot reach the plane from any sensible origin;
// bounding them keeps the line arithmetic in range.
constexpr int64_t kCoordLimit = 1 << 24;
int64_t bound(int64_t v) { return std::clamp(v, -kCoordLimit, kCoordLimit); }

int64_t sx(int x) { return bound(int64_t{x} + state.vp.left); }
int64_t sy(int y) { return bound(int64_t{y} + state.vp.top); }

bool on_plane(int64_t x, int64_t y) {
  return x >= 0 && y >= 0 && x < pf::kScreenWidth && y < pf::kScreenHeight;
}

uint8_t* cell(int64_t x, int64_t y) { return pf::display().plane() + y * pf::kScreenWidth + x; }

// Fills the screen rectangle (inclusive, any corner order) clipped to the plane.
void fill_screen_rect(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int c) {
  int64_t l = std::max<int64_t>(std::min(x1, x2), 0);
  int64_t r = std::min<int64_t>(std::max(x1, x2), pf::kScreenWidth - 1);
  int64_t t = std::max<int64_t>(std::min(y1, y2), 0);
  int64_t b = std::min<int64_t>(std::max(y1, y2), pf::kScreenHeight - 1);
  if (l > r || t > b) return;
  for (int64_t y = t; y <= b; ++y) std::fill(cell(l, y), cell(r, y) + 1, uint8_t(c & 15));
  pf::display().touch();
}

// A Bresenham line in screen coordinates, both ends included. The pixel at
// step i along the major axis is offset round(i * minor / major) on the
// minor axis, so only the steps that fall on the plane need visiting.
void line_screen(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int c) {
  int64_t dx = x2 - x1, dy = y2 - y1;
  bool steep = std::abs(dy) > std::abs(dx);
  int64_t a1 = steep ? y1 : x1, b1 = steep ? x1 : y1;
  int64_t da = steep ? dy : dx, db = steep ? dx : dy;
  int64_t major = std::abs(da), minor = std::abs(db);
  int64_t sa = da < 0 ? -1 : 1, sb = db < 0 ? -1 : 1;
  int64_t limit = steep ? pf::kScreenHeight - 1 : pf::kScreenWidth - 1;
  // Steps i with 0 <= a1 + sa * i <= limit.
  int64_t lo = sa > 0 ? -a1 : a1 - limit, hi = sa > 0 ? limit - a1 : a1;
  lo = std::max<int64_t>(lo, 0);
  hi = std::min(hi, major);
  bool drew = false;
  for (int64_t i = lo; i <= hi; ++i) {
    int64_t off = major == 0 ? 0 : (2 * i * minor + major) / (2 * major);
    int64_t a = a1 + sa * i, b = b1 + sb * off;
    int64_t x = steep ? b : a, y = steep ? a : b;
    if (on_plane(x, y)) {
      *cell(x, y) = uint8_t(c & 15);
      drew = true;
    }
  }
  if (drew) pf::display().touch();
}

uint8_t image_pixel(const uint8_t* planes, int bpr, int h, int x, int y) {
  uint8_t c = 0;
  size_t plane_bytes = size_t(bpr) * h;
  for (int p = 0; p < 4; ++p) {
    uint8_t byte = planes[p * plane_bytes + size_t(y) * bpr + x / 8];
    if (byte & (0x80 >> (x % 8))) c |= uint8_t(1 << p);
  }
  return c;
}

void reset_state() { state = DrawState{}; }

}  // namespace

void GINIT(void*) { reset_state(); }

void GMODE() {
  reset_state();
  auto& d = pf::display();
  d.reset_palette();
  d.graphics_on = true;
  d.touch();
}

void GVIEWPORT(int x1, int y1, int x2, int y2) {
  state.vp = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

void GVIEWSETTING(viewporttype* vp) {
  if (vp) *vp = state.vp;
}

void GLINECOLOR(int c) { state.line_color = c & 15; }
void GFILLCOLOR(int c) { state.fill_color = c & 15; }
void GBACKCOLOR(int c) { state.back_color = c & 15; }

void GCLEAR() {
  fill_screen_rect(state.vp.left, state.vp.top, state.vp.right, state.vp.bottom, state.back_color);
}

void GPSET(int x, int y, int c) {
  int64_t px = sx(x), py = sy(y);
  if (!on_plane(px, py)) return;
  *cell(px, py) = uint8_t(c & 15);
  pf::display().touch();
}

void GLINE(int x1, int y1, int x2, int y2) {
  line_screen(sx(x1), sy(y1), sx(x2), sy(y2), state.line_color);
  state.cur_x = x2;
  state.cur_y = y2;
}

void GMOVE(int x, int y) {
  state.cur_x = x;
  state.cur_y = y;
}

void GMOVEREL(int dx, int dy) {
  state.cur_x += dx;
  state.cur_y += dy;
}

void GLINEREL(int dx, int dy) { GLINE(state.cur_x, state.cur_y, state.cur_x + dx, state.cur_y + dy); }

void GBAR(int x1, int y1, int x2, int y2) {
  fill_screen_rect(sx(x1), sy(y1), sx(x2), sy(y2), state.fill_color);
}

void GGETIMAGE(int x1, int y1, int x2, int y2, void* buf) {
  if (!buf) return;
  auto* bytes = static_cast<uint8_t*>(buf);
  size_t capacity = image::read16(bytes);
  if (capacity < image::kHeaderBytes) return;
  uint8_t* data = bytes + image::kSizeWordBytes;
  int64_t l = sx(std::min(x1, x2)), t = sy(std::min(y1, y2));
  int64_t w = int64_t(std::max(x1, x2)) - std::min(x1, x2) + 1;
  int64_t h = int64_t(std::max(y1, y2)) - std::min(y1, y2) + 1;
  if (w > image::kMaxSide || h > image::kMaxSide || image::bytes_for(w, h) > capacity) {
    // Does not fit: an empty image, so a later put draws nothing.
    image::write16(data, 0);
    image::write16(data + 2, 0);
    return;
  }
  int bpr = image::row_bytes(int(w));
  size_t plane_bytes = size_t(bpr) * h;
  uint8_t* planes = data + image::kHeaderBytes;
  std::fill(planes, planes + 4 * plane_bytes, uint8_t(0));
  image::write16(data, uint16_t(w));
  image::write16(data + 2, uint16_t(h));
  const auto& d = pf::display();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int64_t px = l + x, py = t + y;
      uint8_t c = on_plane(px, py) ? d.pixel(int(px), int(py)) : 0;
      for (int p = 0; p < 4; ++p)
        if (c & (1 << p)) planes[p * plane_bytes + size_t(y) * bpr + x / 8] |= uint8_t(0x80 >> (x % 8));
    }
  }
}

void GPUTIMAGE(int x, int y, const void* buf, int mode) {
  if (!buf || (mode != kPutReplace && mode != kPutXor)) return;
  const auto* bytes = static_cast<const uint8_t*>(buf);
  size_t capacity = image::read16(bytes);
  if (capacity < image::kHeaderBytes) return;
  const uint8_t* data = bytes + image::kSizeWordBytes;
  int w = image::read16(data), h = image::read16(data + 2);
  if (w == 0 || h == 0 || image::bytes_for(w, h) > capacity) return;
  int bpr = image::row_bytes(w);
  const uint8_t* planes = data + image::kHeaderBytes;
  int64_t l = sx(x), t = sy(y);
  bool drew = false;
  for (int iy = 0; iy < h; ++iy) {
    for (int ix = 0; ix < w; ++ix) {
      int64_t px = l + ix, py = t + iy;
      if (!on_plane(px, py)) continue;
      uint8_t c = image_pixel(planes, bpr, h, ix, iy);
      uint8_t* p = cell(px, py);
      *p = mode == kPutXor ? uint8_t((*p ^ c) & 15) : c;
      drew = true;
    }
  }
  if (drew) pf::display().touch();
}

void GPALETTE(int n, int red, int green, int blue) {
  if (n < 0 || n > 15) return;
  auto level = [](int v) { return uint8_t(std::clamp(v, 0, 15)); };
  pf::display().palette[n] = {level(red), level(green), level(blue)};
  pf::display().touch();
}

void GONOFF(int sw) {
  auto& d = pf::display();
  if (sw == 2)
    d.graphics_on = false;
  else if (sw == 0)
    d.graphics_on = true;
  else
    return;
  d.touch();
}

}  // namespace stepstaff
