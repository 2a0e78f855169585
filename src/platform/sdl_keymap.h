// Host keys to PC-98 scan codes by position: SDL scancodes name where a key
// sits on the host keyboard, whatever its layout prints on it.
#pragma once
#include <cstdint>
#include <optional>
#include <span>

namespace stepstaff::platform {

struct SdlKeyMapping {
  int sdl_scancode;  // an SDL_Scancode value
  uint8_t pc98;      // the PC-98 scan code it gives
  const char* host;  // the host key, as the key map documents it
};

// The whole map, in PC-98 scan code order.
std::span<const SdlKeyMapping> sdl_key_map();
// The PC-98 scan code for an SDL scancode; none for keys the PC-98 lacks.
std::optional<uint8_t> pc98_scan_for(int sdl_scancode);
// CAPS and KANA lock on the PC-98 keyboard: one press on, the next off.
bool is_locking_key(uint8_t pc98);

}  // namespace stepstaff::platform
