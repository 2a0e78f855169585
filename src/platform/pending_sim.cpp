// Placeholders until the display, keyboard, console and simulated machine
// land; that work deletes this file.
#include "platform/console.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/machine.h"

namespace stepstaff::platform {

Display::Display() {}
void Display::reset_palette() {}
void Display::compose(uint32_t*, bool) const {}
Display& display() {
  static Display d;
  return d;
}
const Glyph* find_glyph(char32_t) { return nullptr; }
bool font_loaded(const char**) { return false; }
int char_cells(char32_t) { return 1; }

std::optional<uint8_t> scan_code_of(const std::string&) { return std::nullopt; }
KeyData key_data_for(uint8_t scan, int) { return {scan, 0}; }
int Keyboard::peek_scan() { return 0; }
int Keyboard::shift_state() { return 0; }
void Keyboard::reset() {}
bool Keyboard::has_key() { return false; }
KeyData Keyboard::read() { return {}; }
void Keyboard::press(uint8_t, uint64_t) {}
void Keyboard::release(uint8_t, uint64_t) {}
void Keyboard::update(uint64_t) {}
std::optional<uint64_t> Keyboard::next_repeat_us() { return std::nullopt; }
void Keyboard::clear_all() {}
Keyboard& keyboard() {
  static Keyboard k;
  return k;
}

std::unique_ptr<Machine> make_sim_machine(const std::string&, std::string* error) {
  *error = "the simulated machine is not built yet";
  return nullptr;
}

namespace con {
TextInfo info() { return {}; }
void window(int, int, int, int) {}
void gotoxy(int, int) {}
int wherex() { return 1; }
int wherey() { return 1; }
void cursor_visible(bool) {}
bool cursor_shown() { return true; }
void textattr(int) {}
int getattr() { return 0xE0; }
int cprintf(const char*, ...) { return 0; }
void cputs(const char*) {}
void putch(int) {}
void clrscr() {}
void clreol() {}
bool kbhit() { return false; }
int getch() { return 0x1B; }
int getline(char* buf, int) {
  buf[0] = 0;
  return 0;
}
int text_bytes(int l, int t, int r, int b) { return (r - l + 1) * (b - t + 1) * 4; }
void gettext(int, int, int, int, uint32_t*) {}
void puttext(int, int, int, int, const uint32_t*) {}
void reset() {}
}  // namespace con

}  // namespace stepstaff::platform
