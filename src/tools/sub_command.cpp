#include "tools/sub_command.h"

#include <iterator>

#include "midi/quantize.h"
#include "mouse/instrument_names.h"
#include "score/key_scan.h"
#include "score/status_line.h"
#include "score/track_dialogs.h"
#include "screen/color.h"
#include "screen/select_list.h"
#include "tools/program_list.h"

namespace stepstaff {

namespace {

struct SubLine {
  const char* text;
  void (*run)();
};

const SubLine kLines[] = {
    {"program change", program_change},
    {"transfer channel", transf_channel},
    {"instruments ", set_instruments},
    {"quantize ", qontazise},
};
constexpr int kLineCount = int(std::size(kLines));

}  // namespace

void sub_command() {
  const char* labels[kLineCount];
  for (int i = 0; i < kLineCount; ++i) labels[i] = kLines[i].text;
  clear_keybuffer();
  special_key(5, 1);
  ListDialog d;
  d.frame = TWINDOW(25, 3, 18, 6);
  d.back_color = C_window_off;
  d.select_color = C_window_on;
  d.save_mode = 1;
  d.title = " sub command ";
  d.labels = labels;
  d.label_attr = T_dialog;
  d.count = kLineCount;
  d.on_key = [](int key, const ListState& s) {
    if (key != list_key::kEnter || s.line == 0) return ListStep::kPass;
    kLines[s.entry()].run();
    return ListStep::kChoose;
  };
  run_list(d);
  special_key(5, -2);
}

}  // namespace stepstaff
