// The settings window: seven lines of a label and a value; cursor left and
// right (or the mouse buttons) step the highlighted line's value.
#include <iterator>

#include "score/key_scan.h"
#include "score/navigation.h"
#include "score/step_entry.h"
#include "midi/midi_driver.h"
#include "midi/playback.h"
#include "midi/recording_state.h"
#include "platform/console.h"
#include "platform/irq.h"
#include "score/status_line.h"
#include "score/view.h"
#include "screen/color.h"
#include "screen/select_list.h"
#include "song/song_info.h"
#include "song/track.h"
#include "tools/settings.h"

namespace stepstaff {

namespace {

namespace con = platform::con;

constexpr const char* kLabels[] = {
    "MIDI clock ", "metronome  ", "auto trace ", "MIDI throu", "chord", "beat", "division",
};
constexpr int kLines = int(std::size(kLabels));
constexpr int kValueColumn = 14;

const char* switch_text(int sw, const char* on, const char* off) { return sw == 1 ? on : off; }

int flipped(int sw) { return ~sw; }

// What the page shows that the menu can change.
struct PageLook {
  int division = Division, beat = Beat, code = Code;
  bool operator==(const PageLook&) const = default;
};

// A step of line type's value: right is 1, left -1.
void step_value(int type, int right) {
  switch (type) {
    case 1: SYNC = flipped(SYNC.load()); break;
    case 2: Metro = flipped(Metro); break;
    case 3: Autoinc = flipped(Autoinc); break;
    case 4: Throu = flipped(Throu); break;
    case 5: {
      const int code = right > 0 ? (Code < 11 ? Code + 1 : Code) : (Code > 1 ? Code - 1 : Code);
      if (code == Code) return;
      Code = code;
      key_signature_changed();
      break;
    }
    case 6: {
      const int rith = right > 0 ? (Rith < kRithKinds ? Rith + 1 : Rith) : (Rith > 1 ? Rith - 1 : Rith);
      if (rith == Rith) return;
      Rith = rith;
      Beat = Rithm[Rith - 1].beat;
      break;
    }
    case 7: {
      const int division = right > 0 ? division_up(Division) : division_down(Division);
      if (division == Division) return;
      {
        platform::IrqGuard lock;  // the playback tick reads Division
        Division = division;
      }
      division_changed();
      break;
    }
    default: break;
  }
}

void draw_lines() {
  con::textattr(T_dialog);
  for (int i = 0; i < kLines; ++i) {
    con::gotoxy(2, i + 2);
    con::cputs(kLabels[i]);
    put_setting(i + 1);
  }
}

// The page again when its scale, bars or key changed, with the cursor's
// time position on it.
void redraw_page() {
  if (Tonty < Top || Tonty - Top >= static_cast<uint32_t>(Width)) Top = Tonty / Width * Width;
  page_list(Top, Disp_ch);
  cursol(static_cast<int>(Tonty - Top), 1);
}

}  // namespace

void put_setting(int type) {
  if (type < 1 || type > kLines) return;
  con::textattr(T_dialog);
  con::gotoxy(type == 6 ? kValueColumn - 1 : kValueColumn, type + 1);
  switch (type) {
    case 1: con::cputs(switch_text(SYNC.load(), " ON", "OFF")); break;
    case 2: con::cputs(switch_text(Metro, " On", "Off")); break;
    case 3: con::cputs(switch_text(Autoinc, " On", "Off")); break;
    case 4: con::cputs(switch_text(Throu, " On", "Off")); break;
    case 5: con::cprintf("%3d", Code); break;
    case 6: con::cprintf("%4s", Rith >= 1 && Rith <= kRithKinds ? Rithm[Rith - 1].name : ""); break;
    case 7: con::cprintf("%3d", Division); break;
    default: break;
  }
}

void setting() {
  const PageLook before;
  clear_keybuffer();
  special_key(10, 1);
  ListDialog d;
  d.frame = TWINDOW(55, 5, 20, 9);
  d.back_color = C_window_off;
  d.select_color = C_window_on;
  d.save_mode = 1;
  d.title = " setting menue ";
  d.count = kLines;
  d.draw = [](int) { draw_lines(); };
  d.on_key = [](int key, const ListState& s) {
    switch (key) {
      case list_key::kUp: case list_key::kDown: case list_key::kEnter: case list_key::kEsc:
        return ListStep::kPass;
      case list_key::kLeft: case list_key::kRight:
        if (s.line > 0) {
          step_value(s.line, key == list_key::kRight ? 1 : -1);
          put_setting(s.line);
        }
        return ListStep::kStay;
      default:
        return ListStep::kStay;
    }
  };
  d.on_press = [](int button, const ListState& s) {
    if (s.line == 0) return int(list_key::kEnter);
    return button == -1 ? int(list_key::kLeft) : int(list_key::kRight);
  };
  run_list(d);
  special_key(10, -2);
  if (!(PageLook{} == before)) redraw_page();
}

}  // namespace stepstaff
