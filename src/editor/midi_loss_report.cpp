#include "editor/midi_loss_report.h"

#include <string>

#include "midi/midi_driver.h"
#include "platform/console.h"
#include "screen/color.h"

namespace stepstaff {

namespace con = platform::con;

namespace {
constexpr int kWidth = 50;  // columns 1-50; the level read-out starts at 52
}

void midi_loss_report() {
  std::string why = midi_loss_news();
  if (why.empty()) return;
  // The reasons end in what follows from the loss; the loss itself fits.
  if (size_t semi = why.find("; "); semi != std::string::npos) why.resize(semi);
  show_bottom_report("MIDI lost: " + why);
}

void show_bottom_report(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
  if (text.size() > kWidth) text.resize(kWidth);
  const con::TextInfo saved = con::info();
  con::window(1, 1, 80, 25);
  con::textattr(T_report);
  con::gotoxy(1, 25);
  con::cprintf("%-*s", kWidth, text.c_str());
  con::window(saved.left, saved.top, saved.right, saved.bottom);
  con::gotoxy(saved.cur_x, saved.cur_y);
  con::textattr(saved.attr);
}

}  // namespace stepstaff
