#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/display.h"
#include "platform/real_machine.h"

namespace stepstaff::platform {

bool RealMachine::open_window(std::string* error) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // The window's surface goes to X directly (shared memory) rather than
  // through a GL texture: see the renderer below. The environment still wins.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // SIGINT and SIGTERM are the program's (catch_quit_signals), as SIGHUP is.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Only drivers that show a window: left to itself, SDL falls back to an
  // invisible offscreen one when the display cannot be opened. An
  // SDL_VIDEODRIVER in the environment still wins.
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11,wayland", SDL_HINT_DEFAULT);
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    const char* d = std::getenv("DISPLAY");
    *error = std::string(kNoDisplayMessage) + "; " + (d && *d ? "DISPLAY=" + std::string(d) + ": " : "") +
             SDL_GetError();
    SDL_Quit();
    return false;
  }
  std::string warning;
  SDL_Rect area{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(0, &area) != 0) area.w = area.h = 0;
  const WindowSize size = initial_window_size(std::getenv("STEPSTAFF_SCALE"), area.w, area.h, &warning);
  if (!warning.empty()) std::fprintf(stderr, "stepstaff: %s\n", warning.c_str());

  window_ = SDL_CreateWindow("stepstaff", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h,
                             SDL_WINDOW_RESIZABLE);
  // SDL's own software renderer scales a 640 x 400 picture in well under a
  // millisecond, without the threads and the memory of a GL rasteriser where
  // no GPU is present; SDL_RENDER_DRIVER in the environment still wins.
  if (window_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (window_ && !renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (renderer_)
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                                 kScreenHeight);
  if (!texture_) {
    *error = std::string("cannot open the window: ") + SDL_GetError();
    shutdown();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kScreenWidth / 4, kScreenHeight / 4);
  SDL_ShowCursor(SDL_DISABLE);  // the mouse driver draws its own sprite
  SDL_StopTextInput();          // keys are read as scan codes, never as text
  frame_.assign(kScreenWidth * kScreenHeight, 0xFF000000u);
  present();  // the first redraw sets up the renderer: pay for it now, not in a delay
  return true;
}

bool RealMachine::blink_phase(uint64_t now) const { return (now / kBlinkUs) % 2 == 0; }

bool RealMachine::text_blinks() {
  const Display& d = display();
  if (d.generation() != blink_checked_generation_) {
    blink_checked_generation_ = d.generation();
    text_blinks_ = false;
    for (const auto& row : d.text)
      for (const auto& cell : row) text_blinks_ |= (cell.attr & text_attr::kBlink) != 0;
  }
  return text_blinks_;
}

void RealMachine::present_if_due(uint64_t now) {
  if (!renderer_) return;
  bool changed = redraw_ || display().generation() != shown_generation_ ||
                 (blink_phase(now) != shown_blink_ && text_blinks());
  if (!changed || (presented_ && now < last_present_us_ + kFrameUs)) return;
  if (presented_ && now + present_cost_us_ > delay_deadline_ && now < last_present_us_ + kMaxStaleUs) return;
  shown_generation_ = display().generation();
  shown_blink_ = blink_phase(now);
  redraw_ = false;
  display().compose(frame_.data(), shown_blink_);
  present();
}

void RealMachine::present() {
  uint64_t start = now_us();
  SDL_UpdateTexture(texture_, nullptr, frame_.data(), kScreenWidth * 4);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  Viewport v = fit_screen(w, h);
  SDL_Rect dst{v.x, v.y, v.w, v.h};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  SDL_RenderPresent(renderer_);
  uint64_t cost = now_us() - start;
  present_cost_us_ = presented_ ? (present_cost_us_ * 7 + cost) / 8 : cost;
  presented_ = true;
  last_present_us_ = start;
}

Viewport RealMachine::mouse_viewport() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return fit_screen(w, h);
}

void RealMachine::warp_host_pointer(int x, int y) {
  // Only the program's thread may drive SDL, and the host pointer is moved
  // only while it is over the window: elsewhere it belongs to the desktop.
  if (!window_ || std::this_thread::get_id() != main_thread_ || SDL_GetMouseFocus() != window_) return;
  int wx, wy;
  screen_to_window(mouse_viewport(), x, y, &wx, &wy);
  if (warps_.size() >= 16) warps_.erase(warps_.begin());
  warps_.push_back({wx, wy, now_us()});
  SDL_WarpMouseInWindow(window_, wx, wy);
}

}  // namespace stepstaff::platform
