// The channel list of the sub-command menu; each change is sent at once.
#include "tools/program_list.h"

#include <cstdint>

#include "midi/midi_driver.h"
#include "mouse/instrument_names.h"
#include "platform/console.h"
#include "score/key_scan.h"
#include "screen/cell_text.h"
#include "screen/color.h"
#include "screen/select_list.h"
#include "song/song_info.h"

namespace stepstaff {

namespace {

namespace con = platform::con;

constexpr int kChannels = 16;
constexpr int kPrograms = 128;
// The program the space key sends with the QY10 layout.
constexpr uint8_t kSpaceProgram = 0x1F;

void send_program(int channel, int program) {
  const uint8_t msg[2] = {uint8_t(0xC0 + channel), uint8_t(program & 0x7F)};
  midi_out_message(msg, 2);
}

// A program key on channel c (0-15); false when it changes nothing.
bool program_key(int key, int c) {
  int p = Pgm_no[c].load();
  switch (key) {
    case list_key::kRight: p = (p + 1) % kPrograms; break;
    case list_key::kLeft: p = p <= 0 ? kPrograms - 1 : p - 1; break;
    case ' ':
      if (Instrument == 1) send_program(c, kSpaceProgram);
      return false;
    default: return false;
  }
  Pgm_no[c] = p;
  send_program(c, p);
  return true;
}

}  // namespace

void program_bar(int i) {
  if (i < 1 || i > kChannels) return;
  const int p = Pgm_no[i - 1].load() & 0x7F;
  con::gotoxy(2, i + 1);
  con::clreol();  // a long sound name may reach the window's edge
  con::cprintf("ch%2d ->%3d:", i, p + 1);
  con::cputs(fit_cells(Sound_name[p], kNameBytes - 1, 0).c_str());
}

void program_change() {
  ListDialog d;
  d.frame = TWINDOW(22, 5, 28, 18);
  d.back_color = C_window_off;
  d.select_color = C_window_on;
  d.save_mode = 1;
  d.title = " program no ";
  clear_keybuffer();
  d.count = kChannels;
  d.draw = [](int) {
    con::textattr(T_dialog);
    for (int i = 1; i <= kChannels; ++i) program_bar(i);
  };
  d.on_key = [](int key, const ListState& s) {
    const int c = s.entry();
    if (c < 0 || c >= kChannels || (key != list_key::kLeft && key != list_key::kRight && key != ' '))
      return ListStep::kPass;
    if (program_key(key, c)) {
      con::textattr(T_dialog);
      program_bar(s.line);
    }
    return ListStep::kStay;
  };
  d.on_press = [](int button, const ListState& s) {
    if (s.line == 0) return int(list_key::kEnter);
    return button == -1 ? int(list_key::kLeft) : int(list_key::kRight);
  };
  run_list(d);
}

}  // namespace stepstaff
