// The text dialog: a meta event type from a list, then the text and a step.
// The list stays on screen while the text is typed.
#include <iterator>

#include "score/control_dialogs.h"
#include "score/control_records.h"
#include "score/key_scan.h"
#include "score/value_prompt.h"
#include "screen/color.h"
#include "screen/select_list.h"

namespace stepstaff {

namespace {

constexpr const char* kTextTypes[] = {
    "1:Text event", "2:Author", "3:Sequence", "4:Insutulment", "5:Song", "6:Marker", "7:Cue point",
};

// The text and its step, asked with the type list still open; the record,
// or nothing when the text is empty or the step does not fit.
RecordBytes ask_text(int type) {
  char text[kMaxTextChars + 1];
  uint32_t step = 0;
  ValuePrompt prompt(TWINDOW(21, 14, 32, 3), C_empty, 3, "Text", 0);
  entry_colour();
  clear_keybuffer();
  int n = prompt.ask_line(2, 2, "", text, kMaxTextChars);
  if (n <= 0 || !prompt.ask_step(20, &step)) return {};
  return text_record(type, text, n, step);
}

}  // namespace

void text_write() {
  RecordBytes rec;
  ListDialog d;
  d.frame = TWINDOW(21, 4, 20, 9);
  d.back_color = C_window_off;
  d.select_color = C_window_on;
  d.save_mode = 3;
  d.title = "Text type";
  d.labels = kTextTypes;
  d.count = int(std::size(kTextTypes));
  d.start_line = 1;
  d.on_key = [&rec](int key, const ListState& s) {
    if (key != list_key::kEnter || s.line == 0) return ListStep::kPass;
    rec = ask_text(s.entry() + 1);
    return ListStep::kChoose;
  };
  d.on_press = [](int, const ListState&) { return list_key::kEnter; };
  run_list(d);
  if (!rec.empty()) insert_control(rec);
}

}  // namespace stepstaff
