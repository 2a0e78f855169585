// The switch-controller list: panpot, hold, portamento, sostenuto, soft
// pedal and hold 2, each one line; Enter on a line puts its controller in
// with step 0.
#include <iterator>

#include "score/control_dialogs.h"
#include "score/control_records.h"
#include "screen/color.h"
#include "screen/select_list.h"

namespace stepstaff {

namespace {

struct SwitchLine {
  const char* text;
  uint8_t controller, value;
};

constexpr SwitchLine kSwitches[] = {
    {"Panpot     L+R", 0x0A, 0x40}, {"Panpot     L", 0x0A, 0x00},   {"Panpot     R", 0x0A, 0x7F},
    {"Hold       On", 0x40, 0x7F},  {"Hold       Off", 0x40, 0x00}, {"Portament  On", 0x41, 0x7F},
    {"Portament  Off", 0x41, 0x00}, {"Sostenuto  On", 0x42, 0x7F},  {"Sostenuto  Off", 0x42, 0x00},
    {"Soft pedal On", 0x43, 0x7F},  {"Soft pedal Off", 0x43, 0x00}, {"Hold2      On", 0x45, 0x7F},
    {"Hold2      Off", 0x45, 0x00},
};
constexpr int kSwitchCount = int(std::size(kSwitches));

}  // namespace

void ctrl_sw_write() {
  const char* labels[kSwitchCount];
  for (int i = 0; i < kSwitchCount; ++i) labels[i] = kSwitches[i].text;
  ListDialog d;
  d.frame = TWINDOW(21, 4, 16, 15);
  d.back_color = C_window_off;
  d.select_color = C_window_on;
  d.save_mode = 3;
  d.title = "Ctrl Sw write";
  d.labels = labels;
  d.count = kSwitchCount;
  d.top_line = 0;  // cursor up from line 1 takes the highlight off
  // ESC does not leave this list; Enter (or a button) with no line does.
  d.on_key = [](int key, const ListState&) { return key == list_key::kEsc ? ListStep::kStay : ListStep::kPass; };
  d.on_press = [](int, const ListState&) { return list_key::kEnter; };
  int n = run_list(d);
  if (n < 0) return;
  insert_control(channel_record(0xB0, kSwitches[n].controller, kSwitches[n].value, 0));
}

}  // namespace stepstaff
