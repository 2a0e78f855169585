#include "platform/real_machine_layout.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/display.h"

namespace stepstaff::platform {

Viewport fit_screen(int out_w, int out_h) {
  out_w = std::max(out_w, 1);
  out_h = std::max(out_h, 1);
  int s = std::min(out_w / kScreenWidth, out_h / kScreenHeight);
  int w, h;
  // At 2x and more a whole factor keeps every pixel the same size; below
  // that, filling the window shows far more than the bars a 1x picture
  // would leave.
  if (s >= 2) {
    w = kScreenWidth * s;
    h = kScreenHeight * s;
  } else if (out_w * kScreenHeight <= out_h * kScreenWidth) {
    w = out_w;
    h = std::max(1, out_w * kScreenHeight / kScreenWidth);
  } else {
    h = out_h;
    w = std::max(1, out_h * kScreenWidth / kScreenHeight);
  }
  return {(out_w - w) / 2, (out_h - h) / 2, w, h};
}

void window_to_screen(const Viewport& v, int wx, int wy, int* x, int* y) {
  int dx = wx - v.x, dy = wy - v.y;
  // Floor division, so positions left of or above the picture clamp to 0.
  int sx = dx >= 0 ? dx * kScreenWidth / v.w : -1;
  int sy = dy >= 0 ? dy * kScreenHeight / v.h : -1;
  *x = std::clamp(sx, 0, kScreenWidth - 1);
  *y = std::clamp(sy, 0, kScreenHeight - 1);
}

void screen_to_window(const Viewport& v, int x, int y, int* wx, int* wy) {
  *wx = v.x + (2 * x + 1) * v.w / (2 * kScreenWidth);
  *wy = v.y + (2 * y + 1) * v.h / (2 * kScreenHeight);
}

int parse_scale(const char* text, std::string* warning) {
  if (!text || !*text) return kDefaultScale;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(text, &end, 10);
  if (errno == 0 && *end == '\0' && v >= 1 && v <= kMaxScale) return static_cast<int>(v);
  *warning = "STEPSTAFF_SCALE=" + std::string(text) + " is not a whole number from 1 to " +
             std::to_string(kMaxScale) + "; using " + std::to_string(kDefaultScale);
  return kDefaultScale;
}

int fit_scale(int scale, int area_w, int area_h) {
  while (scale > 1 && (kScreenWidth * scale > area_w || kScreenHeight * scale > area_h)) --scale;
  return std::max(scale, 1);
}

}  // namespace stepstaff::platform

namespace stepstaff::platform {

WindowSize initial_window_size(const char* scale_setting, int area_w, int area_h,
                               std::string* warning) {
  const bool area = area_w > 0 && area_h > 0;
  if ((scale_setting && *scale_setting) || !area) {
    int scale = parse_scale(scale_setting, warning);
    if (area) scale = fit_scale(scale, area_w, area_h);
    return {kScreenWidth * scale, kScreenHeight * scale};
  }
  const Viewport v = fit_screen(area_w, area_h);
  return {v.w, v.h};
}

}  // namespace stepstaff::platform
