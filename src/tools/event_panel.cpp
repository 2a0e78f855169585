#include "tools/event_panel.h"

#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/display.h"
#include "score/navigation.h"
#include "score/shown_text.h"
#include "score/staff.h"
#include "score/step_entry.h"
#include "score/view.h"
#include "screen/cell_text.h"
#include "screen/color.h"
#include "screen/gdriver.h"
#include "song/note_value.h"
#include "song/record.h"
#include "song/song_info.h"
#include "song/track.h"
#include "tools/event_rows.h"

namespace stepstaff {

namespace {

namespace con = platform::con;
constexpr int kReverse = platform::text_attr::kReverse;
constexpr int kListRows = 7;  // records after the current one
constexpr int kDataRow = 12, kDataRows = 3;

// One inner row, padded to the panel's width so nothing of an older text
// stays.
void line(int row, int attr, const std::string& text) {
  con::textattr(attr);
  con::gotoxy(1, row);
  con::cputs(text.c_str());
  for (int n = text_cells(text.c_str()); n < kListWidth; ++n) con::putch(' ');
}

void frame() {
  con::window(1, 1, 80, 25);
  con::textattr(kFrameAttr | kReverse);
  int width = kPanelRight - kPanelLeft + 1;
  for (int r = kPanelTop; r <= kPanelBottom; ++r) {
    con::gotoxy(kPanelLeft, r);
    if (r == kPanelTop || r == kPanelBottom) {
      for (int i = 0; i < width; ++i) con::putch(' ');
    } else {
      con::putch(' ');
      con::gotoxy(kPanelRight, r);
      con::putch(' ');
    }
  }
  std::string name = shown_text(Track_text[Ch], strnlen(Track_text[Ch], kTrackTextSize), width - 1);
  con::gotoxy(kPanelLeft + width - text_cells(name.c_str()), kPanelTop);
  con::cputs(name.c_str());
}

void records(const uint8_t* p, int type) {
  line(1, kRecordAttr, "NOTE VEL    GT    ST");
  uint8_t* cur = const_cast<uint8_t*>(p);
  uint8_t* prev = dec_curd(cur);
  line(2, kRecordAttr, prev == cur ? " Top of track       " : record_row(prev));
  line(kCurrentRow, kRecordAttr | kReverse, record_row(cur));
  con::textattr(kFieldAttr | kReverse);
  con::gotoxy(field_column(type), kCurrentRow);
  con::cputs(field_text(cur, type).c_str());
  uint8_t* q = cur;
  for (int i = 0; i < kListRows; ++i) {
    q = inc_curd(q);
    line(kCurrentRow + 1 + i, kRecordAttr, record_row(q));
  }
}

void kind_and_data(const uint8_t* p) {
  line(kKindRow, kRecordAttr, "");
  std::string label = kind_label(p);
  if (!label.empty()) {
    con::textattr(kFrameAttr | kReverse);
    con::gotoxy(1, kKindRow);
    con::cputs(label.c_str());
  }
  for (int r = 0; r < kDataRows; ++r) line(kDataRow + r, kRecordAttr, "");
  std::string data = data_text(p);
  if (data.empty()) return;
  con::textattr(kFrameAttr);
  con::gotoxy(1, kDataRow);
  con::cputs(data.c_str());
}

std::string text(const char* fmt, auto... args) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, args...);
  return buf;
}

void summary(const uint8_t* p, int type) {
  line(15, kRecordAttr, text("Total step=%8lu", static_cast<unsigned long>(Tonty)));
  line(16, kRecordAttr, text("Division=%2d Beat=%2d", Division, Beat));
  line(17, kRecordAttr, text("pointer=%05lx %d", static_cast<long>(p - CURD_TOP), type));
  line(18, kRecordAttr, text("Vel%3d GT%3d ST%3d", Cur.level, Cur.gt, Cur.st & 0xFFFF));
  line(19, kRecordAttr, text("%8ld byte free", freememory()));
}

// The page again for the score's new width, the cursor kept on it.
void relayout() {
  Width = page_width();
  if (Tonty < Top || Tonty - Top >= static_cast<uint32_t>(Width)) Top = Tonty / Width * Width;
  page_list(Top, Disp_ch);
  cursol(static_cast<int>(Tonty - Top), 1);
}

}  // namespace

void panel_window() { con::window(kPanelLeft + 1, kPanelTop + 1, kPanelRight - 1, kPanelBottom); }

long freememory() { return free_bytes(); }

void put_curp(const uint8_t* p) { con::cputs(record_row(p).c_str()); }

void find_data(const uint8_t* p, int type) {
  con::TextInfo was = con::info();
  frame();
  panel_window();
  records(p, type);
  kind_and_data(p);
  summary(p, type);
  con::window(1, 1, 80, 25);
  con::textattr(was.attr);
  con::gotoxy(was.cur_x, was.cur_y);
}

// The fill stops above the note value palette's first row.
void show_list(const uint8_t* p, int type) {
  S_window = 1;
  GVIEWPORT(kPanelX1, kPanelY1, kPanelX2, kPanelY2);
  GBACKCOLOR(C_empty);
  GCLEAR();
  nomal_view();
  find_data(p, type);
  relayout();
}

// The bottom row's read-outs lie below the panel and stay.
void hide_list() {
  S_window = -2;
  con::TextInfo was = con::info();
  con::window(kPanelLeft, kPanelTop, kPanelRight, kPanelBottom);
  con::textattr(kRecordAttr);
  con::clrscr();
  con::window(1, 1, 80, 25);
  con::textattr(was.attr);
  con::gotoxy(was.cur_x, was.cur_y);
  relayout();
}

}  // namespace stepstaff
