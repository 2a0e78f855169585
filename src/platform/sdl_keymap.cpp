#include "platform/sdl_keymap.h"

#include <SDL2/SDL_scancode.h>

#include <array>

#include "platform/keyboard.h"

namespace stepstaff::platform {

namespace {

constexpr SdlKeyMapping kMap[] = {
    {SDL_SCANCODE_ESCAPE, 0x00, "Esc"},
    {SDL_SCANCODE_1, 0x01, "1"},
    {SDL_SCANCODE_2, 0x02, "2"},
    {SDL_SCANCODE_3, 0x03, "3"},
    {SDL_SCANCODE_4, 0x04, "4"},
    {SDL_SCANCODE_5, 0x05, "5"},
    {SDL_SCANCODE_6, 0x06, "6"},
    {SDL_SCANCODE_7, 0x07, "7"},
    {SDL_SCANCODE_8, 0x08, "8"},
    {SDL_SCANCODE_9, 0x09, "9"},
    {SDL_SCANCODE_0, 0x0A, "0"},
    {SDL_SCANCODE_MINUS, 0x0B, "- (right of 0)"},
    {SDL_SCANCODE_EQUALS, 0x0C, "= (left of Backspace)"},
    {SDL_SCANCODE_INTERNATIONAL3, 0x0D, "Yen (JIS, left of Backspace)"},
    {SDL_SCANCODE_GRAVE, 0x0D, "grave accent, left of 1 (for keyboards without a Yen key)"},
    {SDL_SCANCODE_BACKSPACE, 0x0E, "Backspace"},
    {SDL_SCANCODE_TAB, 0x0F, "Tab"},
    {SDL_SCANCODE_Q, 0x10, "Q"},
    {SDL_SCANCODE_W, 0x11, "W"},
    {SDL_SCANCODE_E, 0x12, "E"},
    {SDL_SCANCODE_R, 0x13, "R"},
    {SDL_SCANCODE_T, 0x14, "T"},
    {SDL_SCANCODE_Y, 0x15, "Y"},
    {SDL_SCANCODE_U, 0x16, "U"},
    {SDL_SCANCODE_I, 0x17, "I"},
    {SDL_SCANCODE_O, 0x18, "O"},
    {SDL_SCANCODE_P, 0x19, "P"},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, "[ (right of P)"},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, "] (right of [)"},
    {SDL_SCANCODE_RETURN, 0x1C, "Enter"},
    {SDL_SCANCODE_KP_ENTER, 0x1C, "keypad Enter"},
    {SDL_SCANCODE_A, 0x1D, "A"},
    {SDL_SCANCODE_S, 0x1E, "S"},
    {SDL_SCANCODE_D, 0x1F, "D"},
    {SDL_SCANCODE_F, 0x20, "F"},
    {SDL_SCANCODE_G, 0x21, "G"},
    {SDL_SCANCODE_H, 0x22, "H"},
    {SDL_SCANCODE_J, 0x23, "J"},
    {SDL_SCANCODE_K, 0x24, "K"},
    {SDL_SCANCODE_L, 0x25, "L"},
    {SDL_SCANCODE_SEMICOLON, 0x26, "; (right of L)"},
    {SDL_SCANCODE_APOSTROPHE, 0x27, "' (right of ;)"},
    {SDL_SCANCODE_NONUSHASH, 0x28, "# (ISO, right of ')"},
    {SDL_SCANCODE_BACKSLASH, 0x28, "\\ (above Enter on US keyboards; ] on JIS)"},
    {SDL_SCANCODE_Z, 0x29, "Z"},
    {SDL_SCANCODE_X, 0x2A, "X"},
    {SDL_SCANCODE_C, 0x2B, "C"},
    {SDL_SCANCODE_V, 0x2C, "V"},
    {SDL_SCANCODE_B, 0x2D, "B"},
    {SDL_SCANCODE_N, 0x2E, "N"},
    {SDL_SCANCODE_M, 0x2F, "M"},
    {SDL_SCANCODE_COMMA, 0x30, ","},
    {SDL_SCANCODE_PERIOD, 0x31, "."},
    {SDL_SCANCODE_SLASH, 0x32, "/"},
    {SDL_SCANCODE_INTERNATIONAL1, 0x33, "_ / Ro (JIS, right of /)"},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x33, "\\ (ISO, left of Z)"},
    {SDL_SCANCODE_SPACE, 0x34, "Space"},
    {SDL_SCANCODE_F12, 0x35, "F12"},
    {SDL_SCANCODE_INTERNATIONAL4, 0x35, "Henkan (JIS)"},
    {SDL_SCANCODE_PAGEDOWN, 0x36, "Page Down"},
    {SDL_SCANCODE_PAGEUP, 0x37, "Page Up"},
    {SDL_SCANCODE_INSERT, 0x38, "Insert"},
    {SDL_SCANCODE_DELETE, 0x39, "Delete"},
    {SDL_SCANCODE_UP, 0x3A, "Up"},
    {SDL_SCANCODE_LEFT, 0x3B, "Left"},
    {SDL_SCANCODE_RIGHT, 0x3C, "Right"},
    {SDL_SCANCODE_DOWN, 0x3D, "Down"},
    {SDL_SCANCODE_HOME, 0x3E, "Home"},
    {SDL_SCANCODE_END, 0x3F, "End"},
    {SDL_SCANCODE_KP_MINUS, 0x40, "keypad -"},
    {SDL_SCANCODE_KP_DIVIDE, 0x41, "keypad /"},
    {SDL_SCANCODE_KP_7, 0x42, "keypad 7"},
    {SDL_SCANCODE_KP_8, 0x43, "keypad 8"},
    {SDL_SCANCODE_KP_9, 0x44, "keypad 9"},
    {SDL_SCANCODE_KP_MULTIPLY, 0x45, "keypad *"},
    {SDL_SCANCODE_KP_4, 0x46, "keypad 4"},
    {SDL_SCANCODE_KP_5, 0x47, "keypad 5"},
    {SDL_SCANCODE_KP_6, 0x48, "keypad 6"},
    {SDL_SCANCODE_KP_PLUS, 0x49, "keypad +"},
    {SDL_SCANCODE_KP_1, 0x4A, "keypad 1"},
    {SDL_SCANCODE_KP_2, 0x4B, "keypad 2"},
    {SDL_SCANCODE_KP_3, 0x4C, "keypad 3"},
    {SDL_SCANCODE_KP_EQUALS, 0x4D, "keypad ="},
    {SDL_SCANCODE_KP_0, 0x4E, "keypad 0"},
    {SDL_SCANCODE_KP_COMMA, 0x4F, "keypad ,"},
    {SDL_SCANCODE_KP_PERIOD, 0x50, "keypad ."},
    {SDL_SCANCODE_F11, 0x51, "F11"},
    {SDL_SCANCODE_INTERNATIONAL5, 0x51, "Muhenkan (JIS)"},
    {SDL_SCANCODE_PAUSE, 0x60, "Pause"},
    {SDL_SCANCODE_PRINTSCREEN, 0x61, "Print Screen"},
    {SDL_SCANCODE_F1, 0x62, "F1"},
    {SDL_SCANCODE_F2, 0x63, "F2"},
    {SDL_SCANCODE_F3, 0x64, "F3"},
    {SDL_SCANCODE_F4, 0x65, "F4"},
    {SDL_SCANCODE_F5, 0x66, "F5"},
    {SDL_SCANCODE_F6, 0x67, "F6"},
    {SDL_SCANCODE_F7, 0x68, "F7"},
    {SDL_SCANCODE_F8, 0x69, "F8"},
    {SDL_SCANCODE_F9, 0x6A, "F9"},
    {SDL_SCANCODE_F10, 0x6B, "F10"},
    {SDL_SCANCODE_LSHIFT, 0x70, "left Shift"},
    {SDL_SCANCODE_RSHIFT, 0x70, "right Shift"},
    {SDL_SCANCODE_CAPSLOCK, 0x71, "Caps Lock"},
    {SDL_SCANCODE_SCROLLLOCK, 0x72, "Scroll Lock"},
    {SDL_SCANCODE_INTERNATIONAL2, 0x72, "Katakana/Hiragana (JIS)"},
    {SDL_SCANCODE_LANG3, 0x72, "Katakana"},
    {SDL_SCANCODE_LANG4, 0x72, "Hiragana"},
    {SDL_SCANCODE_LALT, 0x73, "left Alt"},
    {SDL_SCANCODE_RALT, 0x73, "right Alt (AltGr)"},
    {SDL_SCANCODE_LCTRL, 0x74, "left Ctrl"},
    {SDL_SCANCODE_RCTRL, 0x74, "right Ctrl"},
};

// Indexed by scancode for the event path; 0xFF where the PC-98 has no key.
constexpr std::array<uint8_t, SDL_NUM_SCANCODES> make_index() {
  std::array<uint8_t, SDL_NUM_SCANCODES> index{};
  for (auto& slot : index) slot = 0xFF;
  for (const auto& m : kMap) index[m.sdl_scancode] = m.pc98;
  return index;
}

constexpr auto kIndex = make_index();

}  // namespace

std::span<const SdlKeyMapping> sdl_key_map() { return kMap; }

std::optional<uint8_t> pc98_scan_for(int sdl_scancode) {
  if (sdl_scancode < 0 || sdl_scancode >= SDL_NUM_SCANCODES) return std::nullopt;
  uint8_t code = kIndex[sdl_scancode];
  if (code == 0xFF) return std::nullopt;
  return code;
}

bool is_locking_key(uint8_t pc98) { return pc98 == scan::kCapsKey || pc98 == scan::kKanaKey; }

}  // namespace stepstaff::platform
