#include "platform/keyboard.h"
#include "platform/pointer.h"
#include "platform/real_machine.h"
#include "platform/sdl_keymap.h"
#include "platform/sdl_synth.h"

namespace stepstaff::platform {

void RealMachine::handle_event(const SDL_Event& ev) {
  if (take_wake_event(ev)) return;
  switch (ev.type) {
    case SDL_QUIT:
      window_closed();
      break;
    case SDL_WINDOWEVENT:
      switch (ev.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
          release_all_keys();  // key-ups go to whichever window has focus now
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
          redraw_ = true;
          break;
      }
      break;
    case SDL_KEYDOWN:
      key_down(ev.key);
      break;
    case SDL_KEYUP:
      key_up(ev.key);
      break;
    case SDL_MOUSEMOTION:
      pointer_at(ev.motion.x, ev.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (ev.button.button == SDL_BUTTON_LEFT || ev.button.button == SDL_BUTTON_RIGHT) {
        pointer_at(ev.button.x, ev.button.y);
        pointer().host_button(ev.button.button == SDL_BUTTON_LEFT, ev.type == SDL_MOUSEBUTTONDOWN);
      }
      break;
    case SDL_AUDIODEVICEREMOVED:
      if (!ev.adevice.iscapture) sdl_audio_device_removed(ev.adevice.which);
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      redraw_ = true;
      break;
    default:
      break;
  }
}

void RealMachine::key_down(const SDL_KeyboardEvent& k) {
  // The keyboard makes its own typematic repeats.
  if (k.repeat) return;
  auto code = pc98_scan_for(k.keysym.scancode);
  if (!code || sdl_down_[k.keysym.scancode]) return;
  sdl_down_[k.keysym.scancode] = true;
  uint64_t now = now_us();
  if (is_locking_key(*code)) {
    bool& on = *code == scan::kCapsKey ? caps_on_ : kana_on_;
    on = !on;
    if (on)
      keyboard().press(*code, now);
    else
      keyboard().release(*code, now);
    return;
  }
  // Both Shift keys are one SHIFT: it is down while either is.
  if (held_[*code]++ == 0) keyboard().press(*code, now);
}

void RealMachine::key_up(const SDL_KeyboardEvent& k) {
  auto code = pc98_scan_for(k.keysym.scancode);
  if (!code || !sdl_down_[k.keysym.scancode]) return;
  sdl_down_[k.keysym.scancode] = false;
  if (is_locking_key(*code)) return;
  if (held_[*code] > 0 && --held_[*code] == 0) keyboard().release(*code, now_us());
}

void RealMachine::release_all_keys() {
  uint64_t now = now_us();
  for (int code = 0; code < 256; ++code) {
    if (held_[code] == 0 || is_locking_key(code)) continue;
    held_[code] = 0;
    keyboard().release(static_cast<uint8_t>(code), now);
  }
  // Lock keys keep their state; only the host key is no longer down.
  sdl_down_.reset();
}

bool RealMachine::warp_echo(int wx, int wy) {
  constexpr uint64_t kEchoUs = 1000000;
  const uint64_t now = now_us();
  for (size_t i = 0; i < warps_.size(); ++i) {
    if (warps_[i].wx != wx || warps_[i].wy != wy || now - warps_[i].at_us > kEchoUs) continue;
    warps_.erase(warps_.begin(), warps_.begin() + static_cast<long>(i) + 1);
    return true;
  }
  return false;
}

void RealMachine::pointer_at(int wx, int wy) {
  if (warp_echo(wx, wy)) return;
  int x, y;
  window_to_screen(mouse_viewport(), wx, wy, &x, &y);
  pointer().host_move(x, y);
}

}  // namespace stepstaff::platform
